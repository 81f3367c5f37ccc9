/*
 * Runs the sandbox's HTTP service on the local host with its own router and a shared SandboxState.
 * The constructor registers each route group, seeds the demo data and creates the push channel and
 * the exit relay, each of which adds control routes of its own. Every request reaches handle
 * through the missing handler: answer records it and applies a pending fault, dispatch hands it to
 * the router, and handle writes the reply at once or after a delay. listen binds all three ports
 * and then gives the seeded proxies the relay's port, while the remaining methods let tests read
 * and change the state.
 */
#include "sandbox_server.h"

#include "sandbox_routes_sign_in_page.h"
#include "sandbox_seed.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Spells the Qt method as the text the routes are registered with; any other method becomes
// "UNKNOWN".
QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "UNKNOWN";
    }
}

// Copies the request into the router's form. Header names are lowercased so that lookups such as
// "x-token" match whatever case the client sent.
SandboxRequest toSandboxRequest(const QHttpServerRequest &request)
{
    SandboxRequest result;
    result.method = methodText(request.method());
    result.path = request.url().path();
    result.query = request.url().query(QUrl::FullyEncoded);
    for (const auto &[name, value] : request.headers())
        result.headers.append({name.toLower(), value});
    result.body = request.body();
    return result;
}

// Headers for the whole body, part of it, then the connection closes.
void writeBrokenReply(QHttpServerResponder &&responder, const SandboxReply &reply)
{
    QTcpSocket *socket = responder.socket();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Content-Length announces the full body, so the client sees fewer bytes than promised when
    // the connection closes.
    socket->write(head + reply.body.left(reply.sendOnlyBytes));
    socket->disconnectFromHost();
}

void writeReply(QHttpServerResponder &&responder, const SandboxReply &reply)
{
    // A non-negative sendOnlyBytes selects the raw, cut-off write; otherwise the reply goes
    // through QHttpServerResponse with its headers added.
    if (reply.sendOnlyBytes >= 0)
        return writeBrokenReply(std::move(responder), reply);
    QHttpServerResponse response(reply.contentType, reply.body,
                                 static_cast<QHttpServerResponse::StatusCode>(reply.status));
    for (const auto &[name, value] : reply.headers)
        response.addHeader(name, value);
    response.write(std::move(responder));
}
} // namespace

// Routes are added before the push channel and relay register theirs. onDeviceRemoved is turned
// into the deviceRemoved signal, which reaches the push channel.
SandboxServer::SandboxServer(QObject *parent)
    : QObject(parent)
{
    addAccountRoutes(m_router);
    addUserRoutes(m_router);
    addLocationRoutes(m_router);
    addConnectionRoutes(m_router);
    addClientRoutes(m_router);
    addReportRoutes(m_router);
    addGeoipRoutes(m_router);
    addUpdateRoutes(m_router);
    addControlRoutes(m_router);
    addSignInPageRoutes(m_router);
    addMailboxRoutes(m_router);
    seedDemoData(m_state);
    m_state.onDeviceRemoved = [this](const QString &userUuid, const QString &deviceCode) {
        Q_EMIT deviceRemoved(userUuid, deviceCode);
    };
    // A removed device hears of it on its push channel.
    m_push = std::make_unique<SandboxPushChannel>(m_state);
    m_push->addControlRoutes(m_router);
    connect(this, &SandboxServer::deviceRemoved, m_push.get(), &SandboxPushChannel::signOutDevice);
    m_relay = std::make_unique<SandboxRelay>(m_state);
    m_relay->addControlRoutes(m_router);
    // Registered as the missing handler, so every request, whatever its path, goes through handle
    // and the sandbox router.
    m_http.setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
}

SandboxServer::~SandboxServer()
{
    // Delayed answers hold responders of sockets owned by the HTTP server:
    // drop them while those sockets still exist.
    qDeleteAll(findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
}

bool SandboxServer::listen(quint16 port)
{
    // m_port is 0 when binding fails, which makes listen return false below. For example, port
    // 8080 puts the push channel on 8081 and the relay on 8082; with port 65534 the relay's 65536
    // wraps to 0 in quint16, which takes a free port.
    m_port = m_http.listen(QHostAddress::LocalHost, port);
    m_state.origin = origin();
    // A fixed port puts the push channel on the next one and the exit relay on
    // the one after, so a run by hand has known addresses; port 0 takes a
    // free one for each.
    if (m_port == 0 || !m_push->listen(port == 0 ? 0 : quint16(port + 1))
        || !m_relay->listen(port == 0 ? 0 : quint16(port + 2)))
        return false;
    // The relay's port is known only once it listens, so the seeded proxies get it at this point.
    pointProxiesAtRelay(m_state, m_relay->port());
    return true;
}

QString SandboxServer::origin() const
{
    // Before a successful listen m_port is 0, so the origin then names port 0.
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void SandboxServer::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    int delayMs = 0;
    const SandboxReply reply = answer(toSandboxRequest(request), &delayMs);
    // Without a delay from a fault, the reply is written at once.
    if (delayMs <= 0) {
        writeReply(std::move(responder), reply);
        return;
    }
    // Answer later; the client may have given up and closed the connection by then.
    QPointer<QTcpSocket> socket = responder.socket();
    // The responder is move-only while the timer's lambda must be copyable, so it is kept behind a
    // shared pointer.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The timer is a child of the server, so the destructor deletes any that are still pending.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [timer, socket, pending, reply] {
        // The QPointer becomes null if the socket is destroyed; in that case, or when the socket
        // is no longer connected, the reply is dropped.
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            writeReply(std::move(*pending), reply);
        timer->deleteLater();
    });
    timer->start(delayMs);
}

SandboxReply SandboxServer::answer(const SandboxRequest &request, int *delayMs)
{
    // The controls are neither recorded nor subject to faults.
    if (request.path.startsWith(sandbox_path::control + QLatin1Char('/')))
        return dispatch(request);

    // Each non-control request is recorded, including one that a fault later answers.
    m_state.records.requests.append(request);
    // A sandbox left running for days keeps only the latest requests.
    if (m_state.records.requests.size() > SandboxRecords::maxRequests)
        m_state.records.requests.removeFirst();
    // take returns the fault that matches this method and path, if there is one. When that fault
    // replaces the answer, the handlers never run.
    const auto fault = m_state.faults.take(request.method, request.path);
    SandboxReply reply = fault && fault->replacesAnswer() ? fault->injectedReply() : dispatch(request);
    if (fault) {
        *delayMs = fault->delayMs;
        if (!fault->newToken.isEmpty()) {
            reply.headers.append({"New-Token", fault->newToken.toUtf8()});
            // Like the service: the announced token is valid for the caller's session from now on.
            m_state.sessions.renew(QString::fromUtf8(request.header("x-token")), fault->newToken);
        }
    }
    return reply;
}

// Turns any exception from the router into a 500 ERR_INTERNAL reply plus a warning.
SandboxReply SandboxServer::dispatch(const SandboxRequest &request)
{
    try {
        return m_router.dispatch(request, m_state);
    } catch (const std::exception &error) {
        // A request the handlers did not foresee must not take the sandbox down.
        qWarning("trevo-sandbox: %s %s failed: %s", request.method.constData(), qPrintable(request.path), error.what());
        return SandboxReply::error(500, QStringLiteral("ERR_INTERNAL"), QStringLiteral("Internal error of the sandbox"));
    }
}

void SandboxServer::injectFault(const SandboxFault &fault)
{
    m_state.faults.add(fault);
}

void SandboxServer::clearFaults()
{
    m_state.faults.clear();
}

void SandboxServer::setIpCountry(const QString &countryCode)
{
    // Upper-cased so that "jp" becomes "JP", the form used as keys of the seeded IP information.
    m_state.content.ipCountry = countryCode.toUpper();
}

QList<SandboxRecordedRequest> SandboxServer::recordedRequests() const
{
    return m_state.records.requests;
}

// Keeps the recorded requests whose path equals the argument exactly, in recorded order; the query
// is held separately and is not compared.
QList<SandboxRecordedRequest> SandboxServer::recordedRequests(const QString &path) const
{
    QList<SandboxRecordedRequest> result;
    for (const auto &request : m_state.records.requests) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

void SandboxServer::clearRecordedRequests()
{
    m_state.records.requests.clear();
}

std::optional<SandboxMail> SandboxServer::lastEmailedCode() const
{
    return m_state.mailbox.lastMail();
}

QList<SandboxMail> SandboxServer::mailbox(const QString &email) const
{
    return m_state.mailbox.mails(email);
}

QList<SandboxUpload> SandboxServer::uploads() const
{
    return m_state.records.uploads;
}

QList<SandboxFeedback> SandboxServer::feedbackReports() const
{
    return m_state.records.feedback;
}

// Forwards to the session store and returns its result.
bool SandboxServer::expireToken(const QString &token)
{
    return m_state.sessions.expire(token);
}
