/*
 * Runs a loopback TCP listener that reads newline-terminated JSON requests, checks each request's
 * token against one drawn at construction, and hands accepted requests to the command runner,
 * writing one compact JSON reply line per request. listen opens the port and then publishes the
 * port, token and process id in the information file. The destructor removes that file only if the
 * server is listening and the file still carries this token. Each socket's data goes through
 * readLines, which calls answer once per complete line.
 */
#include "inspector/inspector_server.h"

#include "inspector/inspector_info_file.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// A line longer than this is not a request of ours; the connection is dropped
// instead of buffering without bound.
constexpr qint64 kMaxLineBytes = 1 << 20;

// 32 bytes from the system generator, hex encoded, so the token is always 64 lower-case characters
// and tokenMatches can reject any other length at once.
QString drawToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

// The default undefined id leaves the id key out. Any other value, null included, is echoed so the
// client can match the error to its request.
QByteArray errorLine(const QString &message, const QJsonValue &id = {})
{
    QJsonObject error{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}};
    if (!id.isUndefined())
        error.insert(QStringLiteral("id"), id);
    return QJsonDocument(error).toJson(QJsonDocument::Compact);
}
} // namespace

InspectorServer::InspectorServer(QQuickWindow *window, QString configDir, QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_commands(window, configDir),
      m_configDir(std::move(configDir)), m_token(drawToken())
{
    connect(m_server, &QTcpServer::newConnection, this, &InspectorServer::acceptConnections);
}

InspectorServer::~InspectorServer()
{
    if (m_server->isListening())
        InspectorInfoFile::removeIfOwned(infoFilePath(), m_token);
}

bool InspectorServer::listen(quint16 port)
{
    // On failure nothing is written and errorString gives the socket's message.
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        m_error = m_server->errorString();
        return false;
    }
    // serverPort gives the bound port, so listen(0) publishes the one the system picked.
    const InspectorInfo info{m_server->serverPort(), m_token, QCoreApplication::applicationPid()};
    // The port is closed again when the file cannot be written, so a listening server always has
    // its token published.
    if (!InspectorInfoFile::write(infoFilePath(), info, &m_error)) {
        m_server->close();
        return false;
    }
    return true;
}

quint16 InspectorServer::port() const { return m_server->serverPort(); }

QString InspectorServer::infoFilePath() const { return InspectorInfoFile::pathIn(m_configDir); }

void InspectorServer::acceptConnections()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readLines(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void InspectorServer::readLines(QTcpSocket *socket)
{
    // A command may run the window's handlers, which may spin the event loop;
    // the socket can go away meanwhile.
    const QPointer<QTcpSocket> alive(socket);
    bool tooLong = false;
    // Only whole lines are taken. A partial line stays buffered until the next readyRead calls
    // this again.
    while (alive && alive->state() == QAbstractSocket::ConnectedState && alive->canReadLine()) {
        const QByteArray line = alive->readLine().trimmed();
        // The line is read whole before the check: a 2,000,000-byte line exceeds 1 << 20 =
        // 1,048,576 and ends the loop, and the connection is closed below.
        if (line.size() > kMaxLineBytes) {
            tooLong = true;
            break;
        }
        // Blank lines, a bare line end included, get no reply.
        if (line.isEmpty())
            continue;
        const QByteArray reply = answer(line);
        // answer may have spun the event loop, so the socket is checked again before writing.
        if (alive)
            alive->write(reply + '\n');
    }
    if (!alive || alive->state() != QAbstractSocket::ConnectedState)
        return;
    // The second case is more than 1 MiB buffered with no line end yet: that line can never fit,
    // so the client is refused instead of buffered further.
    if (tooLong || (!alive->canReadLine() && alive->bytesAvailable() > kMaxLineBytes)) {
        alive->write(errorLine(QStringLiteral("line too long")) + '\n');
        alive->disconnectFromHost();
    }
}

QByteArray InspectorServer::answer(const QByteArray &line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // A failed parse leaves a null document and shows the parser's message. Valid JSON that is not
    // an object, such as an array, gets "wrong type".
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return errorLine(QStringLiteral("not a JSON object: ") +
                         (document.isNull() ? parseError.errorString() : QStringLiteral("wrong type")));
    const QJsonObject request = document.object();
    const QJsonValue id = request.value(QStringLiteral("id"));
    // A missing or non-string token reads as an empty string, whose length differs from 64 and
    // fails.
    if (!tokenMatches(request.value(QStringLiteral("token")).toString()))
        return errorLine(QStringLiteral("bad token"), id);

    // The request's id is set after the command runs, replacing any id the command put there.
    QJsonObject reply = m_commands.run(request);
    if (!id.isUndefined())
        reply.insert(QStringLiteral("id"), id);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

bool InspectorServer::tokenMatches(const QString &token) const
{
    // Compared without an early exit, so the time taken says nothing about the prefix.
    const QByteArray given = token.toLatin1();
    const QByteArray expected = m_token.toLatin1();
    if (given.size() != expected.size())
        return false;
    // Each byte pair is XORed and ORed in, so one differing byte leaves a nonzero bit: 'a' (0x61)
    // against 'b' (0x62) gives 0x03.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}
