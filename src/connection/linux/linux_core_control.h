#pragma once
// The Linux client runs the proxy core itself, as a child process started
// by its full path beside the client, and points the desktop's system proxy
// at the core's mixed port. The core is watched through its own exit
// notification; stop is SIGINT, then SIGKILL after the grace. Nothing here
// blocks the UI thread except the stop at exit.
//
// One operation at a time: start and stop queue behind each other, and a
// stop (or sign-out) counts as soon as it is asked for, so a start whose
// result comes late ends the core it made instead of showing `connected`.
// The system proxy is put back on stop, core death, a failed start, exit
// and session end; a pid file lets the next start end a core a crashed
// client left running.

#include "common/async_mutex.h"
#include "connection/core_control.h"

#include <QObject>
#include <QProcess>
#include <memory>

class LinuxCoreControl : public QObject, public CoreControl {
public:
    LinuxCoreControl();
    ~LinuxCoreControl() override;

    // The one in use, if the Linux variant runs (network changes and the exit ask it).
    static LinuxCoreControl *current();

    // Adapter mode makes a virtual interface and changes routes, which needs
    // privileges the client does not have on Linux: it runs in proxy mode only.
    static bool adapterModeAvailable() { return false; }

    Task<void> startConnect() override;
    Task<bool> closeConnect() override;
    // A restart: the core reads its configuration only when it starts.
    Task<bool> updateConnect() override;

    bool isCoreRunning() const;
    // At start-up: a core an earlier run left running (its pid file) is
    // ended and a proxy setting it left is put back. Takes its turn with
    // start and stop, and does nothing while a core of this run is held.
    Task<void> cleanUpEarlierRun();
    // After a network change: logs whether the core still runs and answers on its port.
    Task<void> recheckCore();
    // At exit and session end: the core is stopped and the proxy put back
    // before the process ends. Blocks up to the SIGINT grace.
    void stopForExit();

    struct Timings {
        int startWaitMs = 5000;   // how long the process may take to start
        int sigintGraceMs = 2000; // how long the core may take to end after SIGINT
        int killWaitMs = 2000;    // how long it may take to end after SIGKILL
        int portWaitMs = 10000;   // how long a start waits for the mixed port
    };
    void setTimingsForTesting(const Timings &timings) { m_timings = timings; }

private:
    Task<void> startSequence(quint64 generation);
    Task<bool> waitForMixedPort(quint16 port, quint64 generation);
    // SIGINT, then SIGKILL after the grace; true once the process has ended.
    Task<bool> endProcess(std::shared_ptr<QProcess> process);
    // Ends a core this object will not keep (a late or failed start) and puts the proxy back.
    Task<void> abandon(std::shared_ptr<QProcess> process);
    Task<void> restoreProxy();
    // The core named by the pid file, if it is one; false when it could not be ended.
    Task<bool> stopLeftoverCore();
    Task<void> onCoreGone(quint64 generation, QProcess *process);
    void watch(quint64 generation);
    bool stillCurrent(quint64 generation) const { return generation == m_generation; }

    Timings m_timings;
    AsyncMutex m_mutex;
    quint64 m_generation = 0;
    std::shared_ptr<QProcess> m_core;
};
