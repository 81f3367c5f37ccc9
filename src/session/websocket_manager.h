#pragma once
// The transport side of the push channel: one websocket to the service from a
// sign-in to the next sign-out. When a connection ends while the user is still
// signed in, it is opened again after a delay; every way of ending (refused
// connection, refused handshake, close frame, abort) counts as one end.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWebSocket;

// One incoming frame: text, or binary data.
struct WebsocketMessage {
    bool isText = true;
    QString text;
    QByteArray binary;
};

using WebsocketHeaders = QList<QPair<QByteArray, QByteArray>>;

class WebsocketManager {
public:
    using Handler = std::function<void(const WebsocketMessage &)>;
    // Builds the handshake headers. Asked again for every opening, so that a
    // reconnection carries the session token current at that time.
    using HeaderSource = std::function<WebsocketHeaders()>;

    static constexpr int defaultReconnectDelayMs = 5000;

    static WebsocketManager &instance();

    // Opens a channel unless one opened by an earlier connect is still up.
    void connect(const QString &url, HeaderSource headers, Handler handler);
    // Writes one text frame on the open channel; dropped when none is open.
    void sendMessage(const QString &text);
    // Closes the channel and cancels a pending reconnection.
    void dispose();

    bool isConnected() const { return m_connected; }
    bool hasOpenChannel() const;
    bool isReconnectPending() const { return m_reconnectTimer && m_reconnectTimer->isActive(); }
    QString url() const { return m_url; }
    // The number that names this manager in its log lines (fixed for the run).
    QString instanceNumber() const;

    void setReconnectDelayMs(int ms) { m_reconnectDelayMs = ms; }
    // Back to a fresh manager: channels closed without log lines, nothing pending.
    void resetForTesting();

private:
    WebsocketManager();
    void ensureContext();
    void open();
    void listenWs(QWebSocket *socket, quint64 generation);
    void reConnectWs();
    void _onError(quint64 generation);
    void _onDone(quint64 generation);
    bool isCurrent(quint64 generation) const { return m_channel && generation == m_generation; }
    // Lets a channel go: no more of its events reach us; it closes in the background.
    void release(QWebSocket *socket);

    bool m_connected = false;
    QWebSocket *m_channel = nullptr; // child of m_context
    quint64 m_generation = 0;        // names the current channel in its events
    bool m_errorNoted = false;       // the current channel's failure is in the log
    QString m_url;
    HeaderSource m_headers;
    Handler m_handler;
    int m_reconnectDelayMs = defaultReconnectDelayMs;
    // Owns the channels and the timer; dropped at the application's end,
    // before static destruction, and by resetForTesting.
    std::unique_ptr<QObject> m_context;
    QTimer *m_reconnectTimer = nullptr; // child of m_context
};
