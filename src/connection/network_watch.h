#pragma once
// Network changes on the desktop variants: each one is logged with the new
// kind of network, the variant reacts to it, and a 6-second settle timer is
// restarted that logs once the network has been quiet. What is logged and
// how the variant reacts is its own (see the subclasses).

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class NetworkWatch : public QObject {
public:
    // Subscribes to the system's network-change notices (tried once per
    // process); without a backend for them it logs that and goes on.
    void listenNetwork();
    // One change, the network now being of kind `kind` ("wifi", "ethernet", "none", ...).
    void onNetworkChanged(const QString &kind);

    bool hasPendingTimer() const { return m_pending != nullptr; }
    void setSettleMsForTesting(int ms) { m_settleMs = ms; }
    void resetForTesting();

    static constexpr int settleMs = 6000;

protected:
    virtual void logChange(const QString &kind) = 0;
    virtual void react() = 0;
    // A change came while the settle timer ran: it starts again.
    virtual void logRestart() = 0;
    virtual void logSettled(const QString &kind) = 0;

private:
    int m_settleMs = settleMs;
    bool m_tried = false;
    std::unique_ptr<QTimer> m_pending;
};
