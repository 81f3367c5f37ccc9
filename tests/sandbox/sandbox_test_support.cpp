/*
 * Runs blocking HTTP calls against the sandbox server and supplies the per-test fixture with its
 * sign-in helpers. SandboxHttp::start issues a request through its network manager. finish spins
 * the event loop until the reply ends and copies the status, error, body and headers into an
 * HttpResult, whose accessors then read headers and JSON fields. Before each test, SandboxTest
 * creates a listening server and a client aimed at its origin, and after the test it destroys them
 * in reverse order. signIn chains baseToken, a login with an enciphered password, into
 * sessionToken, which exchanges that base token for a device session.
 */
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

#include <QNetworkRequest>

// Header names compare case-insensitively. The first matching pair wins, and an absent header
// gives an empty array.
QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

SandboxJson HttpResult::json() const
{
    // Parsing with exceptions off turns a body that is not JSON into a discarded value instead of
    // throwing.
    return SandboxJson::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

SandboxJson HttpResult::field(const char *key) const
{
    const SandboxJson body = json();
    // Returns null JSON when the body is not an object or lacks the key.
    return body.is_object() && body.contains(key) ? body[key] : SandboxJson();
}

QNetworkReply *SandboxHttp::start(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                                  const Headers &headers, int transferTimeoutMs)
{
    QNetworkRequest request{QUrl(url(pathAndQuery))};
    // The JSON content type is set only when there is a body, so a GET goes out without one.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A zero or negative value leaves the request's own timeout setting untouched.
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    return m_manager.sendCustomRequest(request, method, body);
}

HttpResult SandboxHttp::finish(QNetworkReply *reply)
{
    // Owns the reply from here on, so it is deleted on every return path, together with anything
    // parented to it.
    std::unique_ptr<QNetworkReply> owner(reply);
    // Waits up to 20000 ms. On timeout the failure is recorded, but whatever the reply holds is
    // still returned, with status 0 when no HTTP status arrived.
    if (!spinUntil([&] { return reply->isFinished(); }, 20000))
        ADD_FAILURE() << "no answer from the sandbox";
    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    return result;
}

HttpResult SandboxHttp::send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                             const Headers &headers)
{
    return finish(start(method, pathAndQuery, body, headers));
}

HttpResult SandboxHttp::get(const QString &pathAndQuery, const Headers &headers)
{
    return send("GET", pathAndQuery, {}, headers);
}

HttpResult SandboxHttp::post(const QString &path, const SandboxJson &body, const Headers &headers)
{
    return send("POST", path, QByteArray::fromStdString(body.dump()), headers);
}

HttpResult SandboxHttp::del(const QString &path, const SandboxJson &body, const Headers &headers)
{
    return send("DELETE", path, QByteArray::fromStdString(body.dump()), headers);
}

void SandboxTest::SetUp()
{
    TrevoTest::SetUp();
    server = std::make_unique<SandboxServer>();
    // The ASSERT stops the test if the server cannot listen. The client is made afterwards because
    // it needs the server's origin.
    ASSERT_TRUE(server->listen());
    http = std::make_unique<SandboxHttp>(server->origin());
}

void SandboxTest::TearDown()
{
    // The client is destroyed first, before the server it talks to.
    http.reset();
    server.reset();
    TrevoTest::TearDown();
}

QString SandboxTest::baseToken(const QString &email, const QString &password)
{
    // Device fields are sent as JSON null at login; the device only comes in at the token
    // exchange.
    SandboxJson body = {{"deviceCode", nullptr}, {"deviceName", nullptr}, {"deviceOs", nullptr},
                        {"deviceType", nullptr}, {"flag", nullptr},       {"password", EncryptUtils::aesEncrypt(password).toStdString()},
                        {"username", email.toStdString()}, {"verifyCode", nullptr}, {"fcmToken", nullptr}};
    const HttpResult result = http->post(QStringLiteral("/norvale/api/base/V2Login"), body);
    // Any non-200 answer gives an empty string, so callers can test it with isEmpty.
    if (result.status != 200)
        return {};
    return sjson::toQString(result.data()["baseToken"]);
}

QString SandboxTest::sessionToken(const QString &baseToken, const QString &deviceCode)
{
    // The device code is also used as the fcmToken value.
    SandboxJson body = {{"flag", "password"},     {"deviceType", "unknown"},
                        {"deviceName", "Test Box"}, {"deviceOs", "Debian GNU/Linux 12"},
                        {"deviceCode", deviceCode.toStdString()}, {"token", baseToken.toStdString()},
                        {"fcmToken", deviceCode.toStdString()}};
    const HttpResult result = http->post(QStringLiteral("/norvale/api/base/V2GetToken"), body);
    // This check is non-fatal. A failed exchange is recorded, but the method still returns
    // whatever token field the answer holds.
    EXPECT_EQ(result.status, 200) << result.body.constData();
    return sjson::toQString(result.data()["token"]);
}

QString SandboxTest::signIn(const QString &email, const QString &password, const QString &deviceCode)
{
    const QString base = baseToken(email, password);
    // Skips the exchange when login failed and returns an empty string instead.
    return base.isEmpty() ? QString() : sessionToken(base, deviceCode);
}
