#pragma once
// The Windows client runs the proxy core itself: it starts the process (and,
// in system-proxy mode, points the per-user proxy at it), watches it, and
// stops it with Ctrl+C before terminating it.
//
// One operation at a time: start and stop queue behind each other, and a
// stop (or sign-out) counts as soon as it is asked for, so a start whose
// result comes late ends the core it made instead of showing `connected`.
// Whatever was changed in the system proxy is put back on stop, core death,
// a failed start and exit.

#include "common/async_mutex.h"
#include "connection/core_control.h"
#include "platform/windows/win32/win32_api.h"

#include <QObject>
#include <QTimer>
#include <memory>

class WindowsCoreControl : public QObject, public CoreControl {
public:
    WindowsCoreControl();
    ~WindowsCoreControl() override;

    // The one in use, if the Windows variant runs (network-change handling asks it).
    static WindowsCoreControl *current();

    Task<void> startConnect() override;
    Task<bool> closeConnect() override;
    // A restart: the core reads its configuration only when it starts.
    Task<bool> updateConnect() override;

    // When the core's virtual adapter is there while an adapter-mode start
    // waits for it: its DNS is set and the connection is `connected`.
    Task<void> refreshDns();

    bool isCoreRunning() const;
    // At exit (also wired to the application's end): the core is stopped
    // and the proxy put back before the process ends. Blocks up to the
    // Ctrl+C grace.
    void stopForExit();

    struct Timings {
        int monitorMs = 2000;      // how often the core is checked
        int ctrlCGraceMs = 2000;   // how long the core may take to end after Ctrl+C
        int portWaitMs = 10000;    // how long a proxy-mode start waits for the mixed port
        int adapterWaitMs = 20000; // how long an adapter-mode start waits for the adapter
        int adapterPollMs = 500;
    };
    void setTimingsForTesting(const Timings &timings) { m_timings = timings; }

private:
    Task<void> startSequence(quint64 generation);
    Task<bool> waitForMixedPort(quint16 port, quint64 generation);
    Task<void> waitForAdapter(quint64 generation);
    // Ends a core this object will not keep (a late or failed start) and puts the proxy back.
    Task<void> abandon(std::shared_ptr<win32::Process> core);
    Task<void> onCoreGone(quint64 generation);
    void checkCore();
    bool stillCurrent(quint64 generation) const { return generation == m_generation; }

    Timings m_timings;
    AsyncMutex m_mutex;
    quint64 m_generation = 0;
    std::shared_ptr<win32::Process> m_core;
    bool m_awaitingAdapter = false;
    bool m_settingDns = false;
    QTimer m_monitor;
};
