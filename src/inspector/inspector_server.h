#pragma once
#include "inspector/inspector_commands.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QQuickWindow;
class QTcpServer;
class QTcpSocket;

// The inspector's listener: 127.0.0.1 only, one JSON object per line in and
// one per line out. Every request carries the token of the information file
// (<config dir>/inspector.json, owner-only: {"port","token","pid"}), so
// another local user, who can reach the port but not read the file, cannot
// drive this client. A malformed or refused line gets an error line and the
// connection stays usable.
class InspectorServer : public QObject {
    Q_OBJECT
public:
    InspectorServer(QQuickWindow *window, QString configDir, QObject *parent = nullptr);
    // Removes the information file while it still names this server.
    ~InspectorServer() override;

    // Listens (port 0: a free one) and writes the information file.
    bool listen(quint16 port);
    quint16 port() const;
    QString token() const { return m_token; }
    QString infoFilePath() const;
    QString errorString() const { return m_error; }

    // The answer to one request line (without its line end).
    QByteArray answer(const QByteArray &line);

private:
    void acceptConnections();
    void readLines(QTcpSocket *socket);
    bool tokenMatches(const QString &token) const;

    QTcpServer *m_server;
    InspectorCommands m_commands;
    QString m_configDir;
    QString m_token;
    QString m_error;
};
