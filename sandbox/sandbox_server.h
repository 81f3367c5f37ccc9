#pragma once
// trevo-sandbox: a local stand-in of the service on loopback. It answers every
// REST call of the client from in-memory demo data and offers test controls
// (faults, recorded requests, e-mailed codes, uploads, token expiry) in C++
// and over HTTP under "/__sandbox/".

#include "sandbox_push_channel.h"
#include "sandbox_relay.h"
#include "sandbox_router.h"
#include "sandbox_state.h"

#include <QHttpServer>
#include <QObject>

#include <memory>

class SandboxServer : public QObject {
    Q_OBJECT
public:
    explicit SandboxServer(QObject *parent = nullptr);
    ~SandboxServer() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString origin() const; // "http://127.0.0.1:<port>"

    // ---- Test controls ----
    // The next `fault.times` calls with this method and path get the fault.
    void injectFault(const SandboxFault &fault);
    void clearFaults();
    // Country of the IP information answer and of the regional check.
    void setIpCountry(const QString &countryCode);
    QList<SandboxRecordedRequest> recordedRequests() const;
    // The recorded requests to one path (without query), oldest first.
    QList<SandboxRecordedRequest> recordedRequests(const QString &path) const;
    void clearRecordedRequests();
    std::optional<SandboxMail> lastEmailedCode() const;
    // Every verification code mailed to the address, oldest first.
    QList<SandboxMail> mailbox(const QString &email) const;
    QList<SandboxUpload> uploads() const;
    QList<SandboxFeedback> feedbackReports() const;
    // Makes the session token answer 401 "ERR_TOKEN_EXPIRED" from now on.
    bool expireToken(const QString &token);

    // Direct access to the in-memory data (accounts, catalogue, versions, ...).
    SandboxState &state() { return m_state; }
    // Later features (push channel, sign-in page, downloads) add their routes here.
    SandboxRouter &router() { return m_router; }
    QHttpServer &httpServer() { return m_http; }
    // The websocket push channel, on a loopback port of its own (started by listen()).
    SandboxPushChannel &pushChannel() { return *m_push; }
    QString webSocketUrl() const { return m_push->url(); } // "ws://127.0.0.1:<port>/websocket/ws"
    // The exit relay the demo configurations' proxies point at (started by listen()).
    SandboxRelay &relay() { return *m_relay; }

Q_SIGNALS:
    // A device was removed from an account by another device.
    void deviceRemoved(const QString &userUuid, const QString &deviceCode);

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    SandboxReply answer(const SandboxRequest &request, int *delayMs);
    SandboxReply dispatch(const SandboxRequest &request);

    QHttpServer m_http;
    SandboxState m_state;
    SandboxRouter m_router;
    quint16 m_port = 0;
    std::unique_ptr<SandboxPushChannel> m_push;
    std::unique_ptr<SandboxRelay> m_relay;
};
