#pragma once
// A script's side of the inspector protocol, for the tests: one loopback
// connection, one JSON line out, one line back, the event loop spinning
// meanwhile (the inspector under test runs in this process).

#include "support/test_support.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

class InspectorConnection {
public:
    InspectorConnection(quint16 port, QString token) : m_token(std::move(token))
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        spinUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Sends a raw line and returns the answer line parsed ({} on time-out).
    QJsonObject sendLine(const QByteArray &line)
    {
        m_socket.write(line + '\n');
        if (!spinUntil([&] { return m_socket.canReadLine(); }, 10000)) {
            ADD_FAILURE() << "no answer to " << line.left(200).toStdString();
            return {};
        }
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }

    // A command with the right token.
    QJsonObject call(const QString &command, QJsonObject fields = {})
    {
        fields.insert(QStringLiteral("token"), m_token);
        fields.insert(QStringLiteral("cmd"), command);
        return sendLine(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    }

    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QString m_token;
};
