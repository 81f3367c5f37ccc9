#pragma once
// The exit relay of the stand-in: where the demo configurations' proxies
// point. It speaks the stand-in tunnel protocol the stand-in core uses:
//   CONNECT host:port HTTP/1.1
//   Proxy-Authorization: Basic base64("trevo:" + token)
// and opens the tunnel only for the token of an active session of this
// stand-in ("HTTP/1.1 200 Connection established", then bytes both ways);
// anything else gets 407. Names under "sandbox.test" lead to 127.0.0.1
// (sandbox/core/local_names.h), loopback targets included, so tests reach
// their own local servers through it. Every tunnel asked for is journaled.

#include "sandbox_http.h"

#include <QList>
#include <QObject>
#include <QTcpServer>

class SandboxRouter;
struct SandboxState;

struct SandboxRelayEntry {
    QString host;
    quint16 port = 0;
    QString verdict;  // "relayed" | "refused" | "failed" (accepted, but the target did not answer)
    QString reason;   // why it was refused or failed
    QString userUuid; // of the session whose token opened it
    SandboxJson toJson() const;
};

class SandboxRelay : public QObject {
    Q_OBJECT
public:
    explicit SandboxRelay(SandboxState &state, QObject *parent = nullptr);
    ~SandboxRelay() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    // ---- Test controls ----
    QList<SandboxRelayEntry> journal() const { return m_journal; }
    void clearJournal() { m_journal.clear(); }
    // GET /__sandbox/relay/journal {"port","entries"}, DELETE clears it.
    void addControlRoutes(SandboxRouter &router);

    // For the tunnels: the session a token opens, or why it opens none.
    struct Verdict {
        bool accepted = false;
        QString userUuid;
        QString reason;
    };
    Verdict judge(const QByteArray &proxyAuthorization) const;
    void addEntry(const SandboxRelayEntry &entry);

Q_SIGNALS:
    void journalChanged();

private:
    void onConnection();

    SandboxState &m_state;
    QTcpServer m_server;
    QList<SandboxRelayEntry> m_journal;
};
