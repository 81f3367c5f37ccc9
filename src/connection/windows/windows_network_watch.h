#pragma once
// Network changes on Windows: each one logs the new kind of network, looks
// for the core's adapter (its DNS is set while an adapter-mode start waits
// for it), and restarts a 6-second settle timer that only logs.

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class WindowsNetworkWatch : public QObject {
public:
    static WindowsNetworkWatch &instance();

    // Subscribes to the system's network-change notices (once per process).
    void listenNetwork();
    // One change, the network now being of kind `kind` ("wifi", "ethernet", "none", ...).
    void onNetworkChanged(const QString &kind);

    bool hasPendingTimer() const { return m_pending != nullptr; }
    void setSettleMsForTesting(int ms) { m_settleMs = ms; }
    void resetForTesting();

    static constexpr int settleMs = 6000;

private:
    int m_settleMs = settleMs;
    bool m_listening = false;
    std::unique_ptr<QTimer> m_pending;
};
