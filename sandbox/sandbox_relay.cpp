/*
 * Runs a loopback CONNECT proxy. Each accepted connection becomes a RelayTunnel that buffers the
 * request head and checks that it is a CONNECT naming host:port. It then asks SandboxRelay::judge
 * whether the Basic proxy credentials carry an active session token, and either answers a refusal
 * or dials the target and pipes bytes both ways. Every outcome (refused, failed or relayed) goes
 * through addEntry into the journal that the control routes expose. Tunnels are children of the
 * relay and delete themselves once both of their sockets are unconnected.
 */
#include "sandbox_relay.h"

#include "local_names.h"
#include "sandbox_router.h"
#include "sandbox_state.h"

#include <QTcpSocket>

namespace {

// A client that sends more than 16 KiB without the blank line ending the head is answered 431.
constexpr qsizetype maxHeadBytes = 16 * 1024;

// Builds a bodyless reply that also announces the close; for example, answer(502, "Bad Gateway")
// gives the status line, then Content-Length: 0 and Connection: close. Any extraHeaders must
// already end in CRLF.
QByteArray answer(int status, const QByteArray &reason, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + extraHeaders
           + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// One client connection: the request head, the verdict, then the pipe to
// the target. It ends itself when both sides are closed.
class RelayTunnel : public QObject {
public:
    RelayTunnel(QTcpSocket *client, SandboxRelay &relay)
        : QObject(&relay), m_relay(relay), m_client(client)
    {
        // Reparenting makes the client socket go with the tunnel when finishIfClosed calls
        // deleteLater.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, &RelayTunnel::onClientData);
        connect(client, &QTcpSocket::disconnected, this, &RelayTunnel::onClientGone);
    }

private:
    void onClientData()
    {
        // Once a target socket exists the head is finished, and later bytes are payload, queued
        // until the target connects.
        if (m_target) {
            m_pending += m_client->readAll();
            forwardPending();
            return;
        }
        m_head += m_client->readAll();
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > maxHeadBytes)
                refuse(431, "Request Header Fields Too Large", {}, QStringLiteral("request head too large"));
            return;
        }
        // Bytes after the blank line are already payload, so they are kept for forwardPending
        // rather than dropped.
        m_pending = m_head.mid(end + 4); // the first tunnelled bytes
        judge(m_head.left(end));
    }

    void judge(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        QByteArray authorization;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "proxy-authorization")
                authorization = lines[i].mid(colon + 1).trimmed();
        }
        const QByteArray authority = requestLine.value(1);
        // lastIndexOf keeps IPv6 literals whole: for "[::1]:443" the last colon splits off 443,
        // and the brackets are then stripped to leave host ::1.
        const qsizetype colon = authority.lastIndexOf(':');
        bool portOk = false;
        const uint port = colon > 0 ? authority.mid(colon + 1).toUInt(&portOk) : 0;
        m_entry.host = QString::fromUtf8(authority.left(colon > 0 ? colon : authority.size()));
        if (m_entry.host.startsWith(QLatin1Char('[')) && m_entry.host.endsWith(QLatin1Char(']')))
            m_entry.host = m_entry.host.mid(1, m_entry.host.size() - 2);
        // A missing, non-numeric or out-of-range port becomes 0, which is refused below as "no
        // host:port".
        m_entry.port = quint16(portOk && port <= 65535 ? port : 0);
        // Host and port are parsed before this check, so even a non-CONNECT request is journaled
        // with whatever target it named.
        if (requestLine.size() != 3 || requestLine[0] != "CONNECT" || !requestLine[2].startsWith("HTTP/")) {
            refuse(405, "Method Not Allowed", {}, QStringLiteral("not a tunnel request"));
            return;
        }
        if (m_entry.host.isEmpty() || m_entry.port == 0) {
            refuse(400, "Bad Request", {}, QStringLiteral("no host:port"));
            return;
        }
        // Credentials are judged only for a well-formed request, and their refusal carries the
        // Basic challenge header.
        const SandboxRelay::Verdict verdict = m_relay.judge(authorization);
        if (!verdict.accepted) {
            refuse(407, "Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"trevo\"\r\n", verdict.reason);
            return;
        }
        m_entry.userUuid = verdict.userUuid;
        m_target = new QTcpSocket(this);
        connect(m_target, &QTcpSocket::connected, this, &RelayTunnel::onTargetConnected);
        connect(m_target, &QTcpSocket::readyRead, this, [this] { m_client->write(m_target->readAll()); });
        connect(m_target, &QTcpSocket::disconnected, this, &RelayTunnel::onTargetGone);
        connect(m_target, &QTcpSocket::errorOccurred, this, &RelayTunnel::onTargetError);
        const std::string address = standin::localAddressFor(m_entry.host.toStdString());
        m_target->connectToHost(QString::fromStdString(address), m_entry.port);
    }

    void refuse(int status, const QByteArray &reason, const QByteArray &headers, const QString &why)
    {
        // A refusal is journaled with its reason before the reply is written. disconnectFromHost
        // then closes the connection once the reply has been flushed.
        m_entry.verdict = QStringLiteral("refused");
        m_entry.reason = why;
        m_relay.addEntry(m_entry);
        m_client->write(answer(status, reason, headers));
        m_client->disconnectFromHost();
    }

    void onTargetConnected()
    {
        // m_connected makes onTargetError ignore errors that come with a tunnel's normal end,
        // rather than reporting them as a dial failure.
        m_connected = true;
        m_entry.verdict = QStringLiteral("relayed");
        m_relay.addEntry(m_entry);
        m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        forwardPending();
    }

    void onTargetError()
    {
        if (m_connected)
            return; // the end of a tunnel, handled by onTargetGone
        // The target could not be reached: the attempt is journaled as failed with the socket's
        // error text, and the client gets 502.
        m_entry.verdict = QStringLiteral("failed");
        m_entry.reason = m_target->errorString();
        m_relay.addEntry(m_entry);
        m_client->write(answer(502, "Bad Gateway"));
        m_client->disconnectFromHost();
        m_target->abort();
        finishIfClosed();
    }

    void forwardPending()
    {
        if (m_connected && !m_pending.isEmpty())
            m_target->write(std::exchange(m_pending, {}));
    }

    void onClientGone()
    {
        if (m_target)
            m_target->disconnectFromHost(); // after what is still to be written
        finishIfClosed();
    }

    void onTargetGone()
    {
        // Whatever the target sent just before closing is drained to the client before the client
        // side is closed.
        m_client->write(m_target->readAll());
        m_client->disconnectFromHost();
        finishIfClosed();
    }

    void finishIfClosed()
    {
        // Either side may close first, and each close handler calls this. Only the call that finds
        // both sockets unconnected deletes the tunnel; a target that was never created counts as
        // closed.
        const bool clientClosed = m_client->state() == QAbstractSocket::UnconnectedState;
        const bool targetClosed = !m_target || m_target->state() == QAbstractSocket::UnconnectedState;
        if (clientClosed && targetClosed)
            deleteLater();
    }

    SandboxRelay &m_relay;
    QTcpSocket *m_client;
    QTcpSocket *m_target = nullptr;
    QByteArray m_head;
    QByteArray m_pending;
    bool m_connected = false;
    SandboxRelayEntry m_entry;
};

} // namespace

SandboxJson SandboxRelayEntry::toJson() const
{
    return {{"host", host.toStdString()}, {"port", port}, {"verdict", verdict.toStdString()},
            {"reason", reason.toStdString()}, {"userUuid", userUuid.toStdString()}};
}

SandboxRelay::SandboxRelay(SandboxState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SandboxRelay::onConnection);
}

SandboxRelay::~SandboxRelay()
{
    // The tunnels (children) hold sockets that must go before the server.
    qDeleteAll(findChildren<QObject *>(Qt::FindDirectChildrenOnly));
}

bool SandboxRelay::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void SandboxRelay::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection())
        new RelayTunnel(socket, *this);
}

// The checks run in order: credentials present, then the Basic scheme with Base64 that decodes to
// the expected user name and a colon, then a token naming a session of an existing account, then
// that session active. The first failure sets the reason that is journaled with the 407.
SandboxRelay::Verdict SandboxRelay::judge(const QByteArray &proxyAuthorization) const
{
    Verdict verdict;
    if (proxyAuthorization.isEmpty()) {
        verdict.reason = QStringLiteral("no credentials");
        return verdict;
    }
    // AbortOnBase64DecodingErrors fails on malformed Base64 instead of decoding loosely. A
    // non-Basic scheme yields an empty result, which then fails the prefix test.
    const auto decoded = proxyAuthorization.startsWith("Basic ")
                             ? QByteArray::fromBase64Encoding(proxyAuthorization.mid(6).trimmed(),
                                                              QByteArray::AbortOnBase64DecodingErrors)
                             : QByteArray::FromBase64Result{};
    if (!decoded || !(*decoded).startsWith("trevo:")) {
        verdict.reason = QStringLiteral("malformed credentials");
        return verdict;
    }
    // mid(6) skips the six-byte user name and colon; an empty token goes straight to the
    // no-session refusal.
    const QString token = QString::fromUtf8((*decoded).mid(6));
    const SandboxSession *session = token.isEmpty() ? nullptr : m_state.sessions.find(token);
    if (!session || !m_state.store.accountByUuid(session->userUuid)) {
        verdict.reason = QStringLiteral("no session has this token");
        return verdict;
    }
    if (session->state != SandboxSessionState::active) {
        verdict.reason = QStringLiteral("the session has ended");
        return verdict;
    }
    verdict.accepted = true;
    verdict.userUuid = session->userUuid;
    return verdict;
}

void SandboxRelay::addEntry(const SandboxRelayEntry &entry)
{
    m_journal.append(entry);
    Q_EMIT journalChanged();
}

void SandboxRelay::addControlRoutes(SandboxRouter &router)
{
    const QString path = sandbox_path::control + QStringLiteral("/relay/journal");
    router.add("GET", path, [this](const SandboxRequest &, SandboxState &) {
        SandboxJson entries = SandboxJson::array();
        for (const auto &entry : std::as_const(m_journal))
            entries.push_back(entry.toJson());
        return SandboxReply::ok({{"port", port()}, {"entries", entries}});
    });
    router.add("DELETE", path, [this](const SandboxRequest &, SandboxState &) {
        clearJournal();
        return SandboxReply::ok();
    });
}
