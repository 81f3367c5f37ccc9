/*
 * Runs the websocket push endpoint and the control routes tests use to drive it. Raw TCP
 * connections are peeked until the HTTP handshake is complete. judge() then checks the method,
 * path, upgrade header, session token, user id and userIds, and every attempt is recorded with its
 * status. Accepted sockets are rolled back and handed to a QWebSocketServer, with the judged
 * handshake carried to onUpgraded through m_upgrading, keyed by peer port. Refused sockets get a
 * plain HTTP reply. Incoming frames are recorded per channel, and sign-out notices are resent on a
 * timer until the device acknowledges them.
 */
#include "sandbox_push_channel.h"

#include "sandbox_auth.h"
#include "sandbox_router.h"
#include "sandbox_state.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

namespace {
// A handshake larger than this is not a client of ours.
constexpr qsizetype maxHandshakeBytes = 16 * 1024;

QByteArray reasonPhrase(int status)
{
    // Used only for the status line of refusals. A status not listed here, such as 418 set through
    // the refuse control, gets the word "Refused".
    switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Refused";
    }
}

QByteArray signOutMessage()
{
    // The same text is sent on the first sign-out, on each timer resend, and when a pending device
    // reconnects.
    return R"({"code":5010,"msg":"This device has been removed from the account"})";
}

bool isAcknowledgement(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const SandboxJson json = SandboxJson::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    // Only a JSON object whose code is the integer 5011 counts. Text that is not JSON, or a code
    // given as the string "5011", is not an acknowledgement.
    return json.is_object() && json.contains("code") && json["code"].is_number_integer() && json["code"] == 5011;
}

// "<email>_<companyID>_<groupID>_<device id>": the e-mail may hold "_" itself,
// so the last three parts are taken from the right.
std::optional<QStringList> splitUserIds(const QString &value)
{
    QStringList tail;
    QString rest = value;
    for (int i = 0; i < 3; ++i) {
        const qsizetype at = rest.lastIndexOf(QLatin1Char('_'));
        if (at < 0)
            return std::nullopt;
        tail.prepend(rest.mid(at + 1));
        rest.truncate(at);
    }
    tail.prepend(rest);
    return tail;
}
} // namespace

QByteArray SandboxPushHandshake::header(const QByteArray &name) const
{
    // Names were lower-cased when the handshake was read, so an exact comparison suffices.
    const QByteArray lower = name.toLower();
    for (const auto &[key, value] : headers) {
        if (key == lower)
            return value;
    }
    return {};
}

QString SandboxPushHandshake::userIds() const
{
    const qsizetype at = target.indexOf(QLatin1Char('?'));
    // Only the text after the first '?' is parsed. A target without a query gives an empty string,
    // which splitUserIds then rejects.
    return at < 0 ? QString() : QUrlQuery(target.mid(at + 1)).queryItemValue(QStringLiteral("userIds"), QUrl::FullyDecoded);
}

SandboxJson SandboxPushHandshake::toJson() const
{
    SandboxJson headerJson = SandboxJson::object();
    for (const auto &[key, value] : headers)
        headerJson[key.toStdString()] = value.toStdString();
    return {{"method", method.toStdString()}, {"target", target.toStdString()}, {"headers", headerJson},
            {"status", status}, {"userUuid", userUuid.toStdString()}, {"deviceCode", deviceCode.toStdString()}};
}

SandboxJson SandboxPushFrame::toJson() const
{
    SandboxJson json = {{"channelId", channelId}, {"userUuid", userUuid.toStdString()},
                        {"deviceCode", deviceCode.toStdString()}, {"isText", isText}};
    // Binary payloads are stored as Base64 so that the record stays valid JSON text.
    if (isText)
        json["text"] = text.toStdString();
    else
        json["binary"] = binary.toBase64().toStdString();
    return json;
}

SandboxPushChannel::SandboxPushChannel(SandboxState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_upgrader(QStringLiteral("trevo-sandbox"), QWebSocketServer::NonSecureMode)
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &SandboxPushChannel::onTcpConnection);
    connect(&m_upgrader, &QWebSocketServer::newConnection, this, &SandboxPushChannel::onUpgraded);
    // The timer is only configured here. signOutDevice starts it, and it stops once no sign-out is
    // pending.
    m_resend.setInterval(defaultResendMs);
    connect(&m_resend, &QTimer::timeout, this, &SandboxPushChannel::resendSignOuts);
}

SandboxPushChannel::~SandboxPushChannel()
{
    // The channels go before the server that made them.
    for (const Channel &channel : std::as_const(m_channels)) {
        // Disconnecting from this first keeps the disconnected handlers, which touch m_channels
        // and emit channelEnded, from running during destruction.
        channel.socket->disconnect(this);
        delete channel.socket;
    }
    m_channels.clear();
}

bool SandboxPushChannel::listen(quint16 port)
{
    // Bound to the loopback address only. Port 0 lets the system choose a free port.
    return m_tcp.listen(QHostAddress::LocalHost, port);
}

QString SandboxPushChannel::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port()) + path;
}

void SandboxPushChannel::onTcpConnection()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        // Until an upgrade, a socket deletes itself when it disconnects. readHandshake removes
        // this link once the websocket takes over.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Read without consuming, so that the upgrade sees the whole request.
        socket->startTransaction();
        // This may run several times as the request arrives in pieces. Each run peeks at
        // everything received so far.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHandshake(socket); });
    }
}

void SandboxPushChannel::readHandshake(QTcpSocket *socket)
{
    // Peeking one byte past the limit separates "still arriving" from "too large". With 16384
    // bytes and no blank line the code keeps waiting. With 16385 bytes it answers 431.
    const QByteArray seen = socket->peek(maxHandshakeBytes + 1);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0 && seen.size() <= maxHandshakeBytes)
        return; // the rest of the request is still on its way
    // Cuts the readyRead link to this object, so each connection is judged exactly once.
    socket->disconnect(this);

    SandboxPushHandshake handshake;
    Verdict verdict;
    if (end < 0) {
        verdict = {431, "text/plain; charset=utf-8", "Handshake too large"};
    } else {
        const QList<QByteArray> lines = seen.left(end).split('\n');
        // The request line is split on spaces. Missing pieces give an empty method or target,
        // which judge() then refuses.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        handshake.method = requestLine.value(0);
        handshake.target = QString::fromUtf8(requestLine.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                handshake.headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
        }
        verdict = judge(handshake);
    }
    // Every attempt is recorded, refused or accepted, together with the status it got.
    handshake.status = verdict.status;
    m_handshakes.append(handshake);

    if (verdict.status == 101) {
        // The peer port is the key because the QWebSocket that emerges later is a new object.
        // onUpgraded reads the port back to find the judged handshake.
        m_upgrading.insert(socket->peerPort(), handshake);
        // From here the websocket owns the connection and its end.
        QObject::disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Rolling back puts every peeked byte back unread, so the websocket server reads the
        // handshake from its first byte.
        socket->rollbackTransaction();
        m_upgrader.handleConnection(socket);
        // The request is already here: let the upgrade read it now.
        Q_EMIT socket->readyRead();
    } else {
        // The peeked bytes are dropped as read. "Connection: close" plus disconnectFromHost ends
        // the exchange after the reply is written, and the deleteLater link still in place frees
        // the socket.
        socket->commitTransaction();
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(verdict.status) + ' ' + reasonPhrase(verdict.status) + "\r\n";
        reply += "Content-Type: " + verdict.contentType + "\r\n";
        reply += "Content-Length: " + QByteArray::number(verdict.body.size()) + "\r\n";
        reply += "Connection: close\r\n\r\n" + verdict.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }
    // Emitted for both outcomes, so a test can wait for any handshake to be settled.
    Q_EMIT handshakeHandled();
}

SandboxPushChannel::Verdict SandboxPushChannel::judge(SandboxPushHandshake &handshake)
{
    const auto refuse = [](int status, const QByteArray &text) {
        return Verdict{status, "text/plain; charset=utf-8", text};
    };
    // Refusals armed through the control route come before every protocol check, so even a valid
    // handshake is refused while m_refusals is positive. Checks run in a fixed order, and the
    // first failure decides.
    if (m_refusals > 0) {
        --m_refusals;
        return refuse(m_refusalStatus, "Refused by the test control");
    }
    if (handshake.method != "GET")
        return refuse(405, "Only GET opens the push channel");
    // QUrl path() leaves out the query, so only the path part of the target is compared.
    if (QUrl(handshake.target).path() != path)
        return refuse(404, "No such address");
    if (handshake.header("upgrade").toLower() != "websocket")
        return refuse(426, "A websocket upgrade is expected");

    const QString token = QString::fromUtf8(handshake.header("x-token"));
    // A refusal from checkSessionToken is passed through with its status, content type and body.
    // Past it, the code looks up the session and account of the token.
    if (const auto refusal = checkSessionToken(token, m_state))
        return Verdict{refusal->status, refusal->contentType, refusal->body};
    const SandboxSession *session = m_state.sessions.find(token);
    const SandboxAccount *account = m_state.store.accountByUuid(session->userUuid);
    // The header must equal the account uuid exactly. A missing header gives an empty string and
    // is refused.
    if (QString::fromUtf8(handshake.header("x-user-id")) != account->uuid)
        return refuse(403, "\"x-user-id\" is not the user of \"x-token\"");

    const auto parts = splitUserIds(handshake.userIds());
    if (!parts)
        return refuse(400, "\"userIds\" must be <email>_<companyID>_<groupID>_<device id>");
    const bool sameUser = (*parts)[0].compare(account->email, Qt::CaseInsensitive) == 0 &&
                          (*parts)[1] == QString::number(account->companyID) &&
                          (*parts)[2] == QString::number(account->groupID);
    if (!sameUser || (*parts)[3] != session->deviceCode)
        return refuse(400, "\"userIds\" does not name the user and device of \"x-token\"");
    // Filling these fields in the caller's handshake is how onUpgraded later learns the user and
    // device the channel belongs to.
    handshake.userUuid = session->userUuid;
    handshake.deviceCode = session->deviceCode;
    return {};
}

void SandboxPushChannel::onUpgraded()
{
    while (QWebSocket *socket = m_upgrader.nextPendingConnection()) {
        // Parenting to this ties the socket's lifetime to the channel object. The destructor also
        // deletes open sockets explicitly.
        socket->setParent(this);
        // take() removes the entry, so m_upgrading only holds handshakes still being upgraded. An
        // unknown port gives a handshake with empty user and device.
        const SandboxPushHandshake handshake = m_upgrading.take(socket->peerPort());
        Channel channel{m_nextChannelId++, handshake.userUuid, handshake.deviceCode, socket};
        m_channels.append(channel);
        const int id = channel.id;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString &text) { onFrame(id, true, text, {}); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, id](const QByteArray &data) { onFrame(id, false, {}, data); });
        // Channel ids only grow, so a removed id is never reused, and lambdas holding a stale id
        // find no channel.
        connect(socket, &QWebSocket::disconnected, this, [this, id, socket] {
            m_channels.removeIf([id](const Channel &c) { return c.id == id; });
            socket->deleteLater();
            Q_EMIT channelEnded();
        });
        // A device removed while it was away hears of it as soon as it is back.
        if (m_pendingSignOuts.contains(deviceKey(channel.userUuid, channel.deviceCode)))
            socket->sendTextMessage(QString::fromUtf8(signOutMessage()));
    }
}

void SandboxPushChannel::onFrame(int channelId, bool isText, const QString &text, const QByteArray &binary)
{
    // A frame arriving for a channel already removed is ignored.
    const auto it = std::find_if(m_channels.cbegin(), m_channels.cend(), [channelId](const Channel &c) { return c.id == channelId; });
    if (it == m_channels.cend())
        return;
    m_received.append({channelId, it->userUuid, it->deviceCode, isText, text, binary});
    // An acknowledgement clears the pending sign-out of this channel's user and device, whichever
    // of that device's channels sent it.
    if (isText && isAcknowledgement(text))
        m_pendingSignOuts.remove(deviceKey(it->userUuid, it->deviceCode));
    // The timer is checked on every frame, so it stops as soon as the last pending sign-out is
    // acknowledged.
    if (m_pendingSignOuts.isEmpty())
        m_resend.stop();
    Q_EMIT frameReceived();
}

QString SandboxPushChannel::deviceKey(const QString &userUuid, const QString &deviceCode)
{
    // '\n' joins the two parts, and resendSignOuts and the control listing split on it again.
    return userUuid + QLatin1Char('\n') + deviceCode;
}

QList<SandboxPushChannelInfo> SandboxPushChannel::channels(const QString &userUuid, const QString &deviceCode) const
{
    QList<SandboxPushChannelInfo> result;
    for (const Channel &c : m_channels) {
        // An empty userUuid or deviceCode matches any value, so two empty arguments list every
        // channel.
        if ((userUuid.isEmpty() || c.userUuid == userUuid) && (deviceCode.isEmpty() || c.deviceCode == deviceCode))
            result.append({c.id, c.userUuid, c.deviceCode});
    }
    return result;
}

QList<QPointer<QWebSocket>> SandboxPushChannel::matching(const QString &userUuid, const QString &deviceCode)
{
    // Guarded pointers: ending one channel may end or remove others meanwhile.
    QList<QPointer<QWebSocket>> sockets;
    for (const Channel &c : std::as_const(m_channels)) {
        if ((userUuid.isEmpty() || c.userUuid == userUuid) && (deviceCode.isEmpty() || c.deviceCode == deviceCode))
            sockets.append(c.socket);
    }
    return sockets;
}

int SandboxPushChannel::pushText(const QString &text, const QString &userUuid, const QString &deviceCode)
{
    int written = 0;
    for (const auto &socket : matching(userUuid, deviceCode)) {
        // A negative return from sendTextMessage counts as not written. Sockets destroyed since
        // matching() ran are skipped.
        if (socket && socket->sendTextMessage(text) >= 0)
            ++written;
    }
    return written;
}

int SandboxPushChannel::pushBinary(const QByteArray &data, const QString &userUuid, const QString &deviceCode)
{
    int written = 0;
    for (const auto &socket : matching(userUuid, deviceCode)) {
        if (socket && socket->sendBinaryMessage(data) >= 0)
            ++written;
    }
    return written;
}

int SandboxPushChannel::drop(SandboxPushDrop how, const QString &userUuid, const QString &deviceCode)
{
    int dropped = 0;
    for (const auto &socket : matching(userUuid, deviceCode)) {
        if (!socket)
            continue;
        ++dropped;
        // closeFrame sends a close frame with code GoingAway. abort drops the TCP connection
        // without one. Both count every live matching socket.
        if (how == SandboxPushDrop::closeFrame)
            socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Closed by the test control"));
        else
            socket->abort();
    }
    return dropped;
}

void SandboxPushChannel::refuseNextHandshakes(int times, int status)
{
    // This replaces any earlier setting. judge() uses up one refusal per handshake, and a
    // non-positive count refuses nothing.
    m_refusals = times;
    m_refusalStatus = status;
}

void SandboxPushChannel::signOutDevice(const QString &userUuid, const QString &deviceCode)
{
    // The key stays until a 5011 acknowledgement arrives, even when no channel is open now.
    // onUpgraded then sends the notice as soon as the device reconnects.
    m_pendingSignOuts.insert(deviceKey(userUuid, deviceCode));
    pushText(QString::fromUtf8(signOutMessage()), userUuid, deviceCode);
    // start() also restarts a running timer, so the next resend comes one full interval after this
    // push.
    m_resend.start();
}

bool SandboxPushChannel::isSignOutPending(const QString &userUuid, const QString &deviceCode) const
{
    return m_pendingSignOuts.contains(deviceKey(userUuid, deviceCode));
}

void SandboxPushChannel::resendSignOuts()
{
    // pushText only reaches open channels, so a device without a channel is simply skipped until
    // it reconnects.
    for (const QString &key : std::as_const(m_pendingSignOuts)) {
        const QStringList parts = key.split(QLatin1Char('\n'));
        pushText(QString::fromUtf8(signOutMessage()), parts.value(0), parts.value(1));
    }
    if (m_pendingSignOuts.isEmpty())
        m_resend.stop();
}

void SandboxPushChannel::clearRecords()
{
    // Only the records are cleared. Open channels, armed refusals and pending sign-outs are left
    // as they are.
    m_handshakes.clear();
    m_received.clear();
}

void SandboxPushChannel::addControlRoutes(SandboxRouter &router)
{
    const QString base = sandbox_path::control + QStringLiteral("/push");
    // A missing or non-string userUuid or deviceCode becomes empty, which targets every channel in
    // that respect.
    const auto target = [](const SandboxJson &body) {
        return std::pair{sjson::text(body, "userUuid").value_or(QString()), sjson::text(body, "deviceCode").value_or(QString())};
    };
    router.add("GET", base, [this](const SandboxRequest &, SandboxState &) {
        SandboxJson channelList = SandboxJson::array();
        for (const auto &c : channels())
            channelList.push_back({{"id", c.id}, {"userUuid", c.userUuid.toStdString()}, {"deviceCode", c.deviceCode.toStdString()}});
        SandboxJson handshakeList = SandboxJson::array();
        for (const auto &h : std::as_const(m_handshakes))
            handshakeList.push_back(h.toJson());
        SandboxJson frameList = SandboxJson::array();
        for (const auto &f : std::as_const(m_received))
            frameList.push_back(f.toJson());
        SandboxJson pending = SandboxJson::array();
        for (const QString &key : std::as_const(m_pendingSignOuts)) {
            const QStringList parts = key.split(QLatin1Char('\n'));
            pending.push_back({{"userUuid", parts.value(0).toStdString()}, {"deviceCode", parts.value(1).toStdString()}});
        }
        return SandboxReply::ok({{"url", url().toStdString()}, {"channels", channelList}, {"handshakes", handshakeList},
                                 {"received", frameList}, {"pendingSignOuts", pending}});
    });
    router.add("DELETE", base, [this](const SandboxRequest &, SandboxState &) {
        clearRecords();
        return SandboxReply::ok();
    });
    router.add("POST", base + QStringLiteral("/send"), [this, target](const SandboxRequest &request, SandboxState &) {
        const auto body = request.jsonObject();
        if (!body)
            return invalidParameter(QStringLiteral("The request body must be a JSON object"));
        const auto [user, device] = target(*body);
        // "text" wins when both keys are present. "binary" is Base64 text, decoded before sending.
        if (const auto text = sjson::text(*body, "text"))
            return SandboxReply::ok({{"delivered", pushText(*text, user, device)}});
        if (const auto binary = sjson::text(*body, "binary"))
            return SandboxReply::ok({{"delivered", pushBinary(QByteArray::fromBase64(binary->toLatin1()), user, device)}});
        return invalidParameter(QStringLiteral("\"text\" or \"binary\" (Base64) is required"));
    });
    router.add("POST", base + QStringLiteral("/drop"), [this, target](const SandboxRequest &request, SandboxState &) {
        const auto body = request.jsonObject();
        // A missing or non-object body leaves `how` empty and is rejected, so the later use of
        // body only runs when a body exists.
        const QString how = body ? sjson::text(*body, "how").value_or(QString()) : QString();
        if (how != QLatin1String("close") && how != QLatin1String("abort"))
            return invalidParameter(QStringLiteral("\"how\" must be \"close\" or \"abort\""));
        const auto [user, device] = target(*body);
        const int dropped = drop(how == QLatin1String("close") ? SandboxPushDrop::closeFrame : SandboxPushDrop::abort, user, device);
        return SandboxReply::ok({{"dropped", dropped}});
    });
    router.add("POST", base + QStringLiteral("/refuse"), [this](const SandboxRequest &request, SandboxState &) {
        const auto body = request.jsonObject();
        const SandboxJson times = body ? body->value("times", SandboxJson()) : SandboxJson();
        const SandboxJson status = body ? body->value("status", SandboxJson()) : SandboxJson();
        // Both values must be integers, and status must lie in 400 to 599. For example,
        // {"times":2,"status":503} refuses the next two handshakes with 503 Service Unavailable.
        if (!times.is_number_integer() || !status.is_number_integer() || status.get<int>() < 400 || status.get<int>() > 599)
            return invalidParameter(QStringLiteral("\"times\" and \"status\" (400-599) are required"));
        refuseNextHandshakes(times.get<int>(), status.get<int>());
        return SandboxReply::ok();
    });
}
