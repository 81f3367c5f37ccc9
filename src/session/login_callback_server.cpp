/*
 * Runs a one-shot HTTP server on the loopback addresses to receive the browser's sign-in callback.
 * listenOnDrawnPort binds a random port ahead of time. authenticate then checks the callback URL,
 * rebinds if its port differs, starts the time-out, registers a PendingCallback as the current
 * attempt and opens the sign-in page. Connections pass through acceptConnections and readRequest
 * to isCallback, which leads either to takeCallback, completing the attempt, or to a 404. The
 * timer, close(), shutdown and a newer attempt each end the current attempt through endAttempt.
 */
#include "session/login_callback_server.h"

#include "app_config.h"
#include "common/app_lifetime.h"
#include "session/login_callback_pages.h"
#include "tools/logger/logger_manager.h"
#include "tools/network_utils.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QWindow>

namespace {
// Matched either exactly or followed by '?', so "/auth/callback?code=1" passes but
// "/auth/callbacks" does not.
const QByteArray callbackPath = QByteArrayLiteral("/auth/callback");

void raiseWindows()
{
    // Under a plain QCoreApplication there are no windows, so the hook does nothing.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    }
}

QString appName()
{
    const AppConfig &config = AppConfig::instance();
    return config.hasEnvironment() ? config.environment().appName : QStringLiteral("Trevo");
}

// A request line or target as it may be logged: printable, short, no query.
QString loggable(const QByteArray &text)
{
    // The bytes are cut to 200 before the query is stripped and are read as Latin-1, so each byte
    // becomes one character. Any non-printable one, such as a stray CR, is shown as '?'.
    QString shown = WebAuthentication::withoutQuery(QString::fromLatin1(text.left(200)));
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return shown;
}
} // namespace

LoginCallbackServer &LoginCallbackServer::instance()
{
    static LoginCallbackServer server;
    return server;
}

LoginCallbackServer::LoginCallbackServer()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        writeOperationLog(QStringLiteral("sign-in callback server: no callback in time"));
        close();
    });
    connect(&m_v4, &QTcpServer::newConnection, this, [this] { acceptConnections(&m_v4); });
    connect(&m_v6, &QTcpServer::newConnection, this, [this] { acceptConnections(&m_v6); });
    // The port and its connections close while Qt still works.
    AppLifetime::onShutdown([this] {
        m_timer.stop();
        stopListening();
    });
}

std::function<void()> &LoginCallbackServer::bringToFront()
{
    // Held in a function-local static and returned by reference, so assigning through
    // bringToFront() replaces the hook for every later callback.
    static std::function<void()> hook = raiseWindows;
    return hook;
}

int LoginCallbackServer::listenOnDrawnPort()
{
    // An attempt still waiting is failed with the replaced error before the old port closes, so
    // its awaiter does not hang.
    endAttempt(WebAuthenticationError::replaced());
    stopListening();
    // Both ends are included because bounded(span) yields 0..span-1. With first 10000 and last
    // 10002, span is 3 and 10000, 10001 or 10002 can be drawn. Draws may repeat a port already
    // tried.
    const int span = NetworkUtils::randomPortLast - NetworkUtils::randomPortFirst + 1;
    for (int draw = 0; draw < maxPortDraws; ++draw) {
        const int port = NetworkUtils::randomPortFirst + int(QRandomGenerator::global()->bounded(span));
        if (listenOn(port))
            return port;
    }
    writeOperationLog(QStringLiteral("sign-in callback server: no free port"));
    return 0;
}

Task<QString> LoginCallbackServer::authenticate(QString url, QString callbackUrlScheme)
{
    const QUrl callback(callbackUrlScheme);
    const QString host = callback.host().toLower();
    if (callback.scheme() != QStringLiteral("http") || callback.port() < 1
        || (host != QStringLiteral("localhost") && host != QStringLiteral("127.0.0.1")))
        throw WebAuthenticationError(QStringLiteral("INVALID_CALLBACK"),
                                     QStringLiteral("Callback url scheme must start with http://localhost:{port}"));

    endAttempt(WebAuthenticationError::replaced());
    // The port is normally bound already (listenOnDrawnPort); a callback on
    // another port gets a listener of its own.
    if (!isListening() || m_port != callback.port()) {
        stopListening();
        if (!listenOn(callback.port()))
            throw WebAuthenticationError(QStringLiteral("LISTEN_FAILED"),
                                         QStringLiteral("Could not listen on port %1").arg(callback.port()));
    }
    // The time-out starts before the browser is opened and covers the whole wait for the callback.
    m_timer.start(m_timeoutMs);

    // The frame owns the attempt, so an attempt nobody finishes goes with it.
    auto attempt = std::make_unique<PendingCallback>();
    m_attempt = attempt.get();
    if (!openBrowser()(QUrl(url))) {
        // close() stops the timer, releases the port and fails the attempt just created with the
        // canceled error; only then is this error thrown.
        close();
        throw WebAuthenticationError(QStringLiteral("NO_BROWSER"),
                                     QStringLiteral("No browser could be opened for the sign-in page"));
    }
    co_return co_await PendingCallback::wait(attempt.get());
}

// Only the IPv4 listener is checked, since listenOn can succeed with IPv6 unbound.
bool LoginCallbackServer::isListening() const { return m_v4.isListening(); }

bool LoginCallbackServer::listenOn(int port)
{
    // Never the default "any" address: the callback carries a token.
    if (!m_v4.listen(QHostAddress::LocalHost, quint16(port)))
        return false;
    if (!m_v6.listen(QHostAddress::LocalHostIPv6, quint16(port))) {
        const auto error = m_v6.serverError();
        // A system without IPv6 loopback is served on 127.0.0.1 alone; a
        // port that is taken on ::1 is not ours to use.
        if (error != QAbstractSocket::UnsupportedSocketOperationError
            && error != QAbstractSocket::SocketAddressNotAvailableError) {
            m_v4.close();
            return false;
        }
    }
    m_port = port;
    return true;
}

void LoginCallbackServer::stopListening()
{
    m_v4.close();
    m_v6.close();
    m_port = 0;
    // Open connections are aborted, dropping unsent data. Entries whose socket was already deleted
    // are null and skipped.
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    m_sockets.clear();
}

void LoginCallbackServer::close()
{
    m_timer.stop();
    stopListening();
    // The timer stops first so it cannot fire again. The attempt ends last, with the canceled
    // error.
    endAttempt(WebAuthenticationError::canceled());
}

void LoginCallbackServer::endAttempt(const WebAuthenticationError &error)
{
    if (m_attempt)
        m_attempt->fail(error.code(), QString::fromUtf8(error.what()));
    m_attempt.clear();
}

void LoginCallbackServer::resetForTesting()
{
    close();
    m_timeoutMs = defaultTimeoutMs;
    bringToFront() = raiseWindows;
}

void LoginCallbackServer::acceptConnections(QTcpServer *server)
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // Parenting to the server destroys any remaining sockets with it. A disconnected socket
        // deletes itself later, and its QPointer in m_sockets then reads as null.
        socket->setParent(this);
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoginCallbackServer::readRequest(QTcpSocket *socket)
{
    // respond() sets this property, so bytes arriving after the answer are discarded rather than
    // parsed as a new request.
    if (socket->property("answered").toBool()) {
        socket->readAll(); // nothing more is read from a connection once answered
        return;
    }
    // peek leaves the bytes in the socket until the whole head has arrived. The extra 4 bytes let
    // a head of exactly maxRequestHeadBytes plus its blank-line terminator be seen whole.
    const QByteArray pending = socket->peek(maxRequestHeadBytes + 4);
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (pending.size() > maxRequestHeadBytes)
            respond(socket, 404, LoginCallbackPages::notFound());
        return; // an incomplete request head: wait for the rest
    }
    const QByteArray head = socket->read(headEnd + 4);
    QByteArray target;
    if (isCallback(head, &target)) {
        takeCallback(socket, target);
        return;
    }
    writeOperationLog(QStringLiteral("sign-in callback server refused: ") + loggable(head.left(head.indexOf("\r\n"))));
    respond(socket, 404, LoginCallbackPages::notFound());
}

bool LoginCallbackServer::isCallback(const QByteArray &head, QByteArray *target) const
{
    if (!m_attempt || m_attempt->hasEnded())
        return false;
    // The final blank line is dropped and the lines are split on LF; trimming then removes each
    // CR.
    const QList<QByteArray> lines = head.left(head.size() - 4).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET"
        || (requestLine[2] != "HTTP/1.1" && requestLine[2] != "HTTP/1.0"))
        return false;
    const QByteArray &path = requestLine[1];
    if (path != callbackPath && !path.startsWith(callbackPath + '?'))
        return false;

    const QByteArray port = QByteArray::number(m_port);
    int hosts = 0;
    bool loopbackHost = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false; // not a header line
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        if (name == "host") {
            ++hosts;
            loopbackHost = value == "localhost:" + port || value == "127.0.0.1:" + port || value == "[::1]:" + port;
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            return false; // a GET with a body is not a browser's callback
        }
    }
    if (hosts != 1 || !loopbackHost)
        return false;
    *target = path;
    return true;
}

void LoginCallbackServer::respond(QTcpSocket *socket, int status, const QByteArray &page)
{
    // Marked before writing, so readRequest discards anything that follows.
    socket->setProperty("answered", true);
    QByteArray reply = status == 200 ? QByteArrayLiteral("HTTP/1.1 200 OK\r\n") : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n");
    reply += "Content-Type: text/html\r\n";
    reply += "Content-Length: " + QByteArray::number(page.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(reply + page);
    socket->disconnectFromHost(); // after the reply has been written
}

void LoginCallbackServer::takeCallback(QTcpSocket *socket, const QByteArray &target)
{
    // Built while m_port still holds the bound port; stopListening below sets it to 0.
    const QString url = QStringLiteral("http://localhost:%1").arg(m_port) + QString::fromLatin1(target);
    const bool complete = CallbackParameters::from(QUrl(url)).has_value();
    writeOperationLog(QStringLiteral("sign-in callback received: ") + WebAuthentication::withoutQuery(url));
    // A callback lacking its parameters still completes the attempt with the URL; only the page
    // differs.
    respond(socket, 200, complete ? LoginCallbackPages::success(appName()) : LoginCallbackPages::blocked(appName()));

    // One callback per attempt: the port closes at once, other connections end.
    m_sockets.removeAll(QPointer<QTcpSocket>(socket));
    // The answering socket was taken out of m_sockets above. stopListening therefore aborts only
    // the other connections, and this one can finish sending its reply.
    m_timer.stop();
    stopListening();
    // The attempt is copied into a local and cleared before succeed is called, so it is no longer
    // current whatever runs from there.
    QPointer<PendingCallback> attempt = m_attempt;
    m_attempt.clear();
    if (bringToFront())
        bringToFront()();
    if (attempt)
        attempt->succeed(url);
}
