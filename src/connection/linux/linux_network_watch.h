#pragma once
// Network changes on Linux: each one is logged with the new kind of network;
// while connected the core is checked again (it keeps its port through a
// change, so this only logs what it finds), and a 6-second settle timer is
// restarted that logs when the network has been quiet.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class LinuxNetworkWatch : public QObject {
public:
    static LinuxNetworkWatch &instance();

    // Subscribes to the system's network-change notices (once per process);
    // without a backend for them it logs that once and goes on.
    void listenNetwork();
    // One change, the network now being of kind `kind` ("wifi", "ethernet", "none", ...).
    void onNetworkChanged(const QString &kind);

    bool hasPendingTimer() const { return m_pending != nullptr; }
    void setSettleMsForTesting(int ms) { m_settleMs = ms; }
    void resetForTesting();

    static constexpr int settleMs = 6000;

private:
    int m_settleMs = settleMs;
    bool m_tried = false;
    std::unique_ptr<QTimer> m_pending;
};
