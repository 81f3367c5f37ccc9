#include "tools/single_instance.h"

#include "tools/logger/logger_manager.h"
#include "tools/url_scheme_handler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
constexpr int connectWaitMs = 500;
// A message is one URL; anything longer is not ours.
constexpr qint64 maxMessageBytes = 16 * 1024;

QString userTag()
{
    const QByteArray home = QDir::homePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16));
}
} // namespace

QString SingleInstance::defaultName() { return QStringLiteral("trevo-") + userTag(); }

QString SingleInstance::schemeUrlIn(const QStringList &arguments, const QString &scheme)
{
    const QString prefix = scheme + QLatin1Char(':');
    for (const QString &argument : arguments)
        if (argument.startsWith(prefix, Qt::CaseInsensitive))
            return argument;
    return {};
}

bool SingleInstance::claim(const QString &name, const QString &message)
{
    QLocalSocket peer;
    peer.connectToServer(name);
    if (peer.waitForConnected(connectWaitMs)) {
        peer.write(message.toUtf8() + '\n');
        peer.waitForBytesWritten(connectWaitMs);
        peer.disconnectFromServer();
        if (peer.state() != QLocalSocket::UnconnectedState)
            peer.waitForDisconnected(connectWaitMs);
        return false;
    }
    // Nobody answers: a socket file left by a client that crashed is stale.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        writeOperationLog(QStringLiteral("single instance: cannot listen: ") + m_server->errorString());
        return true; // run anyway: a client without the socket is better than none
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readMessage);
    return true;
}

void SingleInstance::readMessage()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        auto handle = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageBytes)
                    socket->abort();
                return;
            }
            const QString message = QString::fromUtf8(socket->readLine(maxMessageBytes)).trimmed();
            socket->disconnectFromServer();
            emit activationRequested();
            if (!message.isEmpty())
                UrlSchemeHandler::instance().deliver(message);
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        // The line may have arrived with the connection itself.
        QTimer::singleShot(0, socket, handle);
    }
}
