#pragma once
// Plain loopback HTTP against the sandbox with QNetworkAccessManager, and a
// fixture that runs a fresh in-process SandboxServer per case.

#include "sandbox_server.h"
#include "support/test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

struct HttpResult {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const;
    // The body as JSON (a discarded value when it is not JSON).
    SandboxJson json() const;
    // Envelope fields.
    // A top-level field of the JSON body (null when absent or not an object).
    SandboxJson field(const char *key) const;
    QString code() const { return sjson::toQString(field("code")); }
    QString msg() const { return sjson::toQString(field("msg")); }
    SandboxJson data() const { return field("data"); }
};

class SandboxHttp {
public:
    explicit SandboxHttp(const QString &origin) : m_origin(origin) {}

    using Headers = QList<QPair<QByteArray, QByteArray>>;
    HttpResult get(const QString &pathAndQuery, const Headers &headers = {});
    HttpResult post(const QString &path, const SandboxJson &body, const Headers &headers = {});
    HttpResult del(const QString &path, const SandboxJson &body, const Headers &headers = {});
    HttpResult send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                    const Headers &headers);
    // Starts a request without waiting for it.
    QNetworkReply *start(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                         const Headers &headers, int transferTimeoutMs = 0);
    static HttpResult finish(QNetworkReply *reply);

    QNetworkAccessManager &manager() { return m_manager; }
    QString url(const QString &pathAndQuery) const { return m_origin + pathAndQuery; }

private:
    QString m_origin;
    QNetworkAccessManager m_manager;
};

inline SandboxHttp::Headers token(const QString &sessionToken)
{
    return {{"x-token", sessionToken.toUtf8()}};
}

class SandboxTest : public TrevoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // V2Login with the enciphered password; the base token, or "" when refused.
    QString baseToken(const QString &email, const QString &password);
    // V2GetToken for the base token and device; the session token or "".
    QString sessionToken(const QString &baseToken, const QString &deviceCode);
    // Both steps.
    QString signIn(const QString &email, const QString &password, const QString &deviceCode = QStringLiteral("test-device-1"));

    std::unique_ptr<SandboxServer> server;
    std::unique_ptr<SandboxHttp> http;
};
