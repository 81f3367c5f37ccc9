/*
 * Helpers for raw loopback exchanges. exchangeUntilClosed connects, writes one request and gathers
 * every byte until the peer closes. statusOf reads the code from an HTTP status line.
 * LoopbackOrigin answers each complete request head with a 200 whose body names the origin and the
 * request line, records that line, and closes. The waits go through spinUntil, so readyRead is
 * delivered while waiting.
 */
#include "loopback_exchange.h"

#include "support/test_support.h"

QByteArray exchangeUntilClosed(quint16 port, const QByteArray &request, int timeoutMs)
{
    QTcpSocket socket;
    QByteArray received;
    // Bytes are appended as they arrive, and the final readAll collects anything still buffered
    // when the peer closed.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    // An empty result means no connection within the timeout. The result of the second wait is
    // ignored, so a partial answer is still returned on timeout.
    if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
        return {};
    socket.write(request);
    spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    received += socket.readAll();
    return received;
}

int statusOf(const QByteArray &answer)
{
    if (!answer.startsWith("HTTP/1."))
        return 0;
    // For "HTTP/1.1 403 Forbidden" the first space is at index 8, so mid(9, 3) gives "403" and the
    // result is 403.
    return answer.mid(answer.indexOf(' ') + 1, 3).toInt();
}

LoopbackOrigin::LoopbackOrigin(QByteArray name)
    : m_name(std::move(name))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Each connection gets its own buffer, shared by the lambda's copies. It accumulates
            // until the blank line that ends the head; any request body is ignored.
            auto head = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
                *head += socket->readAll();
                if (!head->contains("\r\n\r\n"))
                    return;
                const QByteArray line = head->left(head->indexOf("\r\n"));
                m_requestLines.append(line);
                const QByteArray body = m_name + " answered " + line;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
                head->clear();
            });
        }
    });
}
