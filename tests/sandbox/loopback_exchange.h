#pragma once
// Raw exchanges over loopback for the tests of the stand-in core and the
// exit relay: what a client sends and everything it gets back.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// Connects to 127.0.0.1:`port`, writes `request` and reads until the peer
// closes (or `timeoutMs` passes); everything received.
QByteArray exchangeUntilClosed(quint16 port, const QByteArray &request, int timeoutMs = 10000);

// The status code of an HTTP answer's first line (0 when there is none).
int statusOf(const QByteArray &answer);

// A tiny HTTP origin on loopback: answers every request with 200 and a body
// naming itself and the request line it received, then closes.
class LoopbackOrigin {
public:
    explicit LoopbackOrigin(QByteArray name);
    quint16 port() const { return m_server.serverPort(); }
    // The request lines received, oldest first.
    const QList<QByteArray> &requestLines() const { return m_requestLines; }

private:
    QByteArray m_name;
    QTcpServer m_server;
    QList<QByteArray> m_requestLines;
};
