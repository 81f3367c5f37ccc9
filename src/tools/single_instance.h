#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// One client per user: a later start hands its message (a URL of the
// client's scheme, or nothing) to the running client over a local socket only
// that user can open, and ends. The running client brings its window forward
// and passes URLs on to the URL-scheme handler.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket name of this user's client.
    static QString defaultName();

    // True: this process is the first and now serves later starts.
    // False: the message went to the running client; this process should end.
    bool claim(const QString &name, const QString &message);

    // The first URL of the client's scheme among command-line arguments, or "".
    static QString schemeUrlIn(const QStringList &arguments, const QString &scheme);

signals:
    // A later start asked for the window (with or without a URL).
    void activationRequested();

private:
    void readMessage();

    QLocalServer *m_server = nullptr;
};
