#pragma once
#include "session/web_authentication.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// The Windows web authentication: a small HTTP server on a loopback port
// that the sign-in page redirects the browser to.
//
// It listens on 127.0.0.1 and ::1 only (a browser may resolve "localhost" to
// either), binds the drawn port itself rather than testing it first, and
// takes one callback per attempt: a complete GET of "/auth/callback" with a
// loopback Host naming its port. Everything else is answered 404 and the
// attempt keeps waiting, up to its time-out. A new attempt ends the earlier one.
class LoginCallbackServer : public QObject, public WebAuthentication {
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 90 * 1000;
    // Draws tried by listenOnDrawnPort before it gives up.
    static constexpr int maxPortDraws = 50;
    // The request head a browser sends is far smaller; anything larger is refused.
    static constexpr int maxRequestHeadBytes = 16 * 1024;

    static LoginCallbackServer &instance();

    // Ends an earlier attempt, then listens on a port drawn at random from
    // 10000..39998. The port, or 0 when none of maxPortDraws draws could be bound.
    int listenOnDrawnPort();

    // Serves the callback on the port of `callbackUrlScheme` ("http://localhost:<port>"),
    // opens `url` in the browser and completes with the callback URL as
    // "http://localhost:<port>" + path + query. Fails with "User canceled
    // login" when the time-out or close() ends the attempt first.
    Task<QString> authenticate(QString url, QString callbackUrlScheme) override;

    bool isListening() const;
    int port() const { return m_port; }
    // Ends the attempt without a callback and closes the port.
    void close();

    // Tests: a shorter wait than 90 seconds.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Brings the client's window to the front after a callback (tests replace it).
    static std::function<void()> &bringToFront();
    // Back to a fresh state (test isolation).
    void resetForTesting();

private:
    LoginCallbackServer();
    bool listenOn(int port);
    void stopListening();
    void endAttempt(const WebAuthenticationError &error);
    void acceptConnections(QTcpServer *server);
    void readRequest(QTcpSocket *socket);
    // True when the request head is the callback this attempt waits for.
    bool isCallback(const QByteArray &head, QByteArray *target) const;
    void respond(QTcpSocket *socket, int status, const QByteArray &page);
    void takeCallback(QTcpSocket *socket, const QByteArray &target);

    QTcpServer m_v4;
    QTcpServer m_v6;
    int m_port = 0;
    QTimer m_timer;
    int m_timeoutMs = defaultTimeoutMs;
    QPointer<PendingCallback> m_attempt;
    QList<QPointer<QTcpSocket>> m_sockets;
};
