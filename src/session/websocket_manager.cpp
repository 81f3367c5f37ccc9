#include "session/websocket_manager.h"

#include "common/app_lifetime.h"
#include "global/global_state.h"
#include "tools/logger/logger_manager.h"

#include <QAbstractSocket>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

namespace {
// A released channel that never confirms its close is ended after this long.
constexpr int closeGraceMs = 2000;
} // namespace

WebsocketManager &WebsocketManager::instance()
{
    static WebsocketManager manager;
    return manager;
}

WebsocketManager::WebsocketManager()
{
    // The channels and the timer end with the application object, while Qt
    // still works, never at static destruction.
    AppLifetime::onShutdown([this] {
        m_channel = nullptr;
        m_reconnectTimer = nullptr;
        m_context.reset();
    });
}

void WebsocketManager::ensureContext()
{
    if (m_context)
        return;
    m_context = std::make_unique<QObject>();
    m_reconnectTimer = new QTimer(m_context.get());
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, m_context.get(), [this] { reConnectWs(); });
}

QString WebsocketManager::instanceNumber() const
{
    return QString::number(qHash(reinterpret_cast<quintptr>(this)) & 0x3fffffff);
}

bool WebsocketManager::hasOpenChannel() const
{
    return m_channel && m_channel->state() == QAbstractSocket::ConnectedState;
}

void WebsocketManager::connect(const QString &url, HeaderSource headers, Handler handler)
{
    if (m_connected)
        return;
    m_url = url;
    m_headers = std::move(headers);
    m_handler = std::move(handler);
    writeOperationLog(QStringLiteral("连接socket(") + instanceNumber() + QStringLiteral(")  url---") + url);
    // Set before opening: a failure reported at once must be able to clear it.
    m_connected = true;
    open();
}

void WebsocketManager::open()
{
    ensureContext();
    // A newer channel replaces one that a reconnection opened.
    if (m_channel)
        release(m_channel);
    m_reconnectTimer->stop();
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, m_context.get());
    m_channel = socket;
    m_errorNoted = false;
    const quint64 generation = ++m_generation;
    listenWs(socket, generation);
    QNetworkRequest request(QUrl::fromEncoded(m_url.toUtf8()));
    const WebsocketHeaders headers = m_headers ? m_headers() : WebsocketHeaders();
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    socket->open(request);
}

void WebsocketManager::listenWs(QWebSocket *socket, quint64 generation)
{
    QObject *context = m_context.get();
    const auto deliver = [this, generation](const WebsocketMessage &message) {
        if (!isCurrent(generation) || !m_handler)
            return;
        // A copy: the handler may sign out, and a later sign-in replaces the stored one.
        const Handler handler = m_handler;
        handler(message);
    };
    QObject::connect(socket, &QWebSocket::textMessageReceived, context,
                     [deliver](const QString &text) { deliver(WebsocketMessage{true, text, {}}); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, context,
                     [deliver](const QByteArray &data) { deliver(WebsocketMessage{false, {}, data}); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), context,
                     [this, generation](QAbstractSocket::SocketError) { _onError(generation); });
    QObject::connect(socket, &QWebSocket::disconnected, context, [this, generation, socket] {
        // A refused connection reports its end before its error: the error
        // is noted first, so every failed attempt says why it failed.
        if (isCurrent(generation) && !m_errorNoted && socket->error() != QAbstractSocket::UnknownSocketError)
            _onError(generation);
        _onDone(generation);
    });
}

void WebsocketManager::_onError(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    m_connected = false;
    m_errorNoted = true;
    const char *type = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(m_channel->error());
    writeOperationLog(QStringLiteral("websocket(") + instanceNumber() + QStringLiteral(")_onError-----") +
                      QString::fromLatin1(type ? type : "UnknownSocketError"));
    writeOperationLog(m_channel->errorString());
    // A connection that never opened may end without a "disconnected" report:
    // the end is then taken from the socket's state on the next turn.
    QTimer::singleShot(0, m_context.get(), [this, generation] {
        if (isCurrent(generation) && m_channel->state() == QAbstractSocket::UnconnectedState)
            _onDone(generation);
    });
}

void WebsocketManager::_onDone(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    writeOperationLog(QStringLiteral("websocket(") + instanceNumber() + QStringLiteral(")_onDone_close-----"));
    m_connected = false;
    dispose();
    const SignState state = GlobalState::instance().signState();
    if (state == SignState::offLine() || state == SignState::signOut())
        return;
    if (m_url.isEmpty()) {
        writeOperationLog(QStringLiteral("已连接，不需要连接"));
        return;
    }
    writeOperationLog(QStringLiteral("没连接，需要连接"));
    m_reconnectTimer->start(m_reconnectDelayMs);
}

void WebsocketManager::reConnectWs()
{
    // The session may have ended while waiting; its channel must not come back.
    if (!GlobalState::instance().isSignIn())
        return;
    writeOperationLog(QStringLiteral("重新连接socket(") + instanceNumber() + QStringLiteral(")  url---") + m_url);
    open();
}

void WebsocketManager::dispose()
{
    writeOperationLog(QStringLiteral("websocket(") + instanceNumber() + QStringLiteral(")_dispose-----"));
    m_connected = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    if (m_channel)
        release(m_channel);
}

void WebsocketManager::sendMessage(const QString &text)
{
    if (hasOpenChannel())
        m_channel->sendTextMessage(text);
}

void WebsocketManager::release(QWebSocket *socket)
{
    QObject::disconnect(socket, nullptr, m_context.get(), nullptr);
    if (m_channel == socket)
        m_channel = nullptr;
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Closed in the background: the close frame goes out and the socket is
    // deleted once the service answers it (or after a grace period).
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(closeGraceMs, socket, &QObject::deleteLater);
    socket->close();
}

void WebsocketManager::resetForTesting()
{
    m_channel = nullptr;
    m_reconnectTimer = nullptr;
    m_context.reset();
    m_connected = false;
    m_url.clear();
    m_headers = {};
    m_handler = {};
    m_reconnectDelayMs = defaultReconnectDelayMs;
}
