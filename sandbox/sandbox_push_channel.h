#pragma once
// The service's push channel in the stand-in: a websocket endpoint
// "/websocket/ws" on a loopback port of its own. The opening handshake is read
// and judged before the upgrade (address, "x-token", "x-user-id"), so a
// refusal is a real HTTP status, as the service gives it. A device removed
// from its account through the device list gets the forced sign-out
// {"code":5010,...} on its open channels, re-sent until it answers {"code":5011}.

#include "sandbox_http.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

class QTcpSocket;
class SandboxRouter;
struct SandboxState;

// One opening handshake as received, with the verdict.
struct SandboxPushHandshake {
    QByteArray method;
    QString target;         // path and query as sent
    SandboxHeaders headers; // names in lower case
    int status = 0;         // 101 when the channel was opened
    QString userUuid;       // of a valid "x-token"
    QString deviceCode;

    QByteArray header(const QByteArray &name) const;
    // The "userIds" query value, percent-decoded.
    QString userIds() const;
    SandboxJson toJson() const;
};

// One frame a client sent.
struct SandboxPushFrame {
    int channelId = 0;
    QString userUuid;
    QString deviceCode;
    bool isText = true;
    QString text;
    QByteArray binary;
    SandboxJson toJson() const;
};

struct SandboxPushChannelInfo {
    int id = 0;
    QString userUuid;
    QString deviceCode;
};

enum class SandboxPushDrop { closeFrame, abort };

class SandboxPushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultResendMs = 2000;
    static inline const QString path = QStringLiteral("/websocket/ws");

    explicit SandboxPushChannel(SandboxState &state, QObject *parent = nullptr);
    ~SandboxPushChannel() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_tcp.serverPort(); }
    QString url() const; // "ws://127.0.0.1:<port>/websocket/ws"

    // ---- Test controls ----
    // An empty user or device matches every one.
    QList<SandboxPushChannelInfo> channels(const QString &userUuid = {}, const QString &deviceCode = {}) const;
    // The number of channels the frame was written to.
    int pushText(const QString &text, const QString &userUuid = {}, const QString &deviceCode = {});
    int pushBinary(const QByteArray &data, const QString &userUuid = {}, const QString &deviceCode = {});
    // Ends channels with a close frame or by cutting the connection.
    int drop(SandboxPushDrop how, const QString &userUuid = {}, const QString &deviceCode = {});
    // The next `times` handshakes are refused with `status`.
    void refuseNextHandshakes(int times, int status);
    QList<SandboxPushHandshake> handshakes() const { return m_handshakes; }
    QList<SandboxPushFrame> received() const { return m_received; }
    void clearRecords();

    // The forced sign-out of a removed device, re-sent until acknowledged.
    void signOutDevice(const QString &userUuid, const QString &deviceCode);
    bool isSignOutPending(const QString &userUuid, const QString &deviceCode) const;
    void setResendIntervalMs(int ms) { m_resend.setInterval(ms); }

    // "/__sandbox/push..." controls for a stand-in run as its own process.
    void addControlRoutes(SandboxRouter &router);

Q_SIGNALS:
    void handshakeHandled(); // after every handshake, opened or refused
    void frameReceived();
    void channelEnded();

private:
    struct Channel {
        int id = 0;
        QString userUuid;
        QString deviceCode;
        QWebSocket *socket = nullptr; // child of this object
    };
    struct Verdict {
        int status = 101;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body;
    };

    void onTcpConnection();
    void readHandshake(QTcpSocket *socket);
    Verdict judge(SandboxPushHandshake &handshake);
    void onUpgraded();
    void onFrame(int channelId, bool isText, const QString &text, const QByteArray &binary);
    void resendSignOuts();
    QList<QPointer<QWebSocket>> matching(const QString &userUuid, const QString &deviceCode);
    static QString deviceKey(const QString &userUuid, const QString &deviceCode);

    SandboxState &m_state;
    QTcpServer m_tcp;
    QWebSocketServer m_upgrader;
    QHash<quint16, SandboxPushHandshake> m_upgrading; // by the client's port
    QList<Channel> m_channels;
    int m_nextChannelId = 1;
    QList<SandboxPushHandshake> m_handshakes;
    QList<SandboxPushFrame> m_received;
    int m_refusals = 0;
    int m_refusalStatus = 0;
    QSet<QString> m_pendingSignOuts; // device keys
    QTimer m_resend;
};
