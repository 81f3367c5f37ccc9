// The stand-in's browser sign-in page: checks of the enciphered request, the
// redirect with a fresh base token, and its controls.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QUuid>

namespace {
const QString control = QStringLiteral("/__sandbox/signInPage");

// Builds the sign-in request in the key order the page checks. Each call draws a new random
// version 4 client id, so separate calls give different requests. currentDate defaults to now in
// milliseconds.
SandboxJson request(const QString &scheme, qint64 currentDate = QDateTime::currentMSecsSinceEpoch())
{
    SandboxJson object;
    object["scheme"] = scheme.toStdString();
    object["currentDate"] = currentDate;
    object["clientId"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    object["language"] = "en_US";
    return object;
}

QString pagePath(const SandboxJson &object)
{
    // The object is serialised, enciphered with EncryptUtils::aesEncrypt and percent-encoded, so
    // the cipher text travels as one query value.
    const QString code = EncryptUtils::aesEncrypt(QString::fromStdString(object.dump()));
    return QStringLiteral("/signin?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
}

class SignInPageTest : public SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // The test reads the redirect itself instead of following it.
        http->manager().setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    // An answer with no Location header gives an empty QUrl.
    QUrl location(const HttpResult &result) const { return QUrl(QString::fromUtf8(result.header("Location"))); }
};
} // namespace

TEST_F(SignInPageTest, ValidRequestRedirectsToTheCallbackWithABaseTokenThatSignsIn)
{
    // Two loopback HTTP callbacks with a port, plus the app's custom scheme, are all accepted.
    // Each must redirect to the scheme followed by auth/callback.
    for (const QString &scheme : {QStringLiteral("http://localhost:23456/"), QStringLiteral("http://127.0.0.1:23456/"),
                                  QStringLiteral("trevoofficial://")}) {
        const HttpResult page = http->get(pagePath(request(scheme)));
        ASSERT_EQ(page.status, 302) << scheme.toStdString() << page.body.constData();
        const QUrl target = location(page);
        EXPECT_TRUE(target.toString().startsWith(scheme + QStringLiteral("auth/callback?"))) << target.toString().toStdString();
        const QUrlQuery query(target);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), QStringLiteral("google"));
        // The token is fresh and exchanges once for a session of the demo account.
        const QString token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        const QString session = sessionToken(token, QStringLiteral("page-device"));
        ASSERT_FALSE(session.isEmpty());
        // The qualified ::token reaches the header helper, because the local QString named token
        // hides it.
        EXPECT_EQ(http->get(QStringLiteral("/norvale/api/clientUser/getInfo"), ::token(session)).data()["email"],
                  sandbox_demo::email.toStdString());
        // Used up: a second exchange is refused.
        SandboxJson again = {{"flag", "google"}, {"deviceType", "unknown"}, {"deviceName", "Box"}, {"deviceOs", "Linux"},
                             {"deviceCode", "page-device"}, {"token", token.toStdString()}, {"fcmToken", "page-device"}};
        // This is posted directly rather than through sessionToken, whose EXPECT of 200 would
        // record a failure for this expected refusal.
        EXPECT_EQ(http->post(QStringLiteral("/norvale/api/base/V2GetToken"), again).status, 401);
    }
    // What the page received, deciphered, for tests that check the client's request.
    const SandboxJson seen = http->get(control).data()["requests"];
    // The control view keeps the deciphered requests in arrival order, one per scheme above, so
    // index 2 is the last.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2]["scheme"], "trevoofficial://");
}

TEST_F(SignInPageTest, RefusesMalformedStaleForeignAndReplayedRequests)
{
    // One clock reading is shared by the date-as-text and stale cases.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SandboxJson reordered;
    // Each key comes from a fresh request object, so every value is valid, but the keys are
    // inserted in an order the page rejects as malformed.
    for (const char *key : {"currentDate", "scheme", "clientId", "language"})
        reordered[key] = request(QStringLiteral("trevoofficial://"))[key];
    SandboxJson notV4 = request(QStringLiteral("trevoofficial://"));
    notV4["clientId"] = "6ba7b810-9dad-11d1-80b4-00c04fd430c8"; // a time-based UUID
    SandboxJson dateAsText = request(QStringLiteral("trevoofficial://"));
    // The same value sent as a string is rejected as malformed.
    dateAsText["currentDate"] = std::to_string(now);
    SandboxJson extraKey = request(QStringLiteral("trevoofficial://"));
    // Any key beyond the four expected ones makes the request malformed.
    extraKey["token"] = "x";

    // Each case must get 400, with its reason in the x-sandbox-refusal header and no Location. Six
    // minutes either side of now falls outside the accepted window. The callback cases show that
    // https, a missing port, an extra path, another scheme, or a host behind user info are all
    // refused.
    const struct {
        const char *name;
        QString path;
        QByteArray reason;
    } cases[] = {
        {"no code", QStringLiteral("/signin"), "missing-code"},
        {"not enciphered", QStringLiteral("/signin?code=plain-text"), "undecipherable"},
        {"keys out of order", pagePath(reordered), "malformed"},
        {"client id not version 4", pagePath(notV4), "malformed"},
        {"date as text", pagePath(dateAsText), "malformed"},
        {"extra key", pagePath(extraKey), "malformed"},
        {"stale date", pagePath(request(QStringLiteral("trevoofficial://"), now - 6 * 60 * 1000)), "stale"},
        {"date far ahead", pagePath(request(QStringLiteral("trevoofficial://"), now + 6 * 60 * 1000)), "stale"},
        {"foreign host", pagePath(request(QStringLiteral("http://evil.example:23456/"))), "callback-not-allowed"},
        {"https loopback", pagePath(request(QStringLiteral("https://localhost:23456/"))), "callback-not-allowed"},
        {"loopback without port", pagePath(request(QStringLiteral("http://localhost/"))), "callback-not-allowed"},
        {"loopback with a path", pagePath(request(QStringLiteral("http://localhost:23456/x/"))), "callback-not-allowed"},
        {"other scheme", pagePath(request(QStringLiteral("otherapp://"))), "callback-not-allowed"},
        {"host in user info", pagePath(request(QStringLiteral("http://localhost:1@evil.example/"))), "callback-not-allowed"},
    };
    for (const auto &c : cases) {
        const HttpResult page = http->get(c.path);
        EXPECT_EQ(page.status, 400) << c.name;
        EXPECT_EQ(page.header("x-sandbox-refusal"), c.reason) << c.name;
        EXPECT_TRUE(page.header("Location").isEmpty()) << c.name;
    }

    // A request is answered with a token once.
    const QString once = pagePath(request(QStringLiteral("trevoofficial://")));
    // The identical path is sent twice. The second carries the same enciphered request and is
    // refused as replayed once the first has redirected.
    EXPECT_EQ(http->get(once).status, 302);
    const HttpResult again = http->get(once);
    EXPECT_EQ(again.status, 400);
    EXPECT_EQ(again.header("x-sandbox-refusal"), "replayed");
}

TEST_F(SignInPageTest, ControlsChooseBlockedHoldAccountAndKind)
{
    const QString scheme = QStringLiteral("http://localhost:23456/");
    // Blocked mode still redirects to the callback, keeping type but leaving out the token.
    ASSERT_EQ(http->post(control, {{"mode", "blocked"}}).status, 200);
    const QUrl blocked = location(http->get(pagePath(request(scheme))));
    EXPECT_EQ(blocked.path(), QStringLiteral("/auth/callback"));
    EXPECT_FALSE(QUrlQuery(blocked).hasQueryItem(QStringLiteral("token")));
    EXPECT_EQ(QUrlQuery(blocked).queryItemValue(QStringLiteral("type")), QStringLiteral("google"));

    // Hold mode answers 200 without redirecting.
    ASSERT_EQ(http->post(control, {{"mode", "hold"}}).status, 200);
    const HttpResult held = http->get(pagePath(request(scheme)));
    EXPECT_EQ(held.status, 200);
    EXPECT_TRUE(held.header("Location").isEmpty());

    // Redirect mode with a chosen account and kind. The space in the kind appears as %20 in the
    // callback query, and the token signs in as that account.
    ASSERT_EQ(http->post(control, {{"mode", "redirect"}, {"email", sandbox_demo::teamEmail.toStdString()}, {"type", "apple id"}})
                  .status,
              200);
    const QUrlQuery query(location(http->get(pagePath(request(scheme)))));
    EXPECT_EQ(query.query(QUrl::FullyEncoded).contains(QStringLiteral("type=apple%20id")), true);
    const QString session = sessionToken(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("d"));
    EXPECT_EQ(http->get(QStringLiteral("/norvale/api/clientUser/getInfo"), ::token(session)).data()["email"],
              sandbox_demo::teamEmail.toStdString());

    // Bad controls change nothing.
    EXPECT_EQ(http->post(control, {{"mode", "explode"}}).status, 400);
    // An email that matches no seeded account is refused.
    EXPECT_EQ(http->post(control, {{"email", "nobody@trevo.dev"}}).status, 400);
    // An empty kind is refused.
    EXPECT_EQ(http->post(control, {{"type", ""}}).status, 400);
    // Only the mode is read back; it is still the one set before the refused posts.
    EXPECT_EQ(http->get(control).data()["mode"], "redirect");
}

TEST_F(SignInPageTest, FormLetsAPersonPickTheAccountAndOutcome)
{
    // In form mode the page answers a sign-in request with an HTML page instead of a redirect.
    ASSERT_EQ(http->post(control, {{"mode", "form"}}).status, 200);
    const SandboxJson object = request(QStringLiteral("trevoofficial://"));
    const QString path = pagePath(object);
    const HttpResult form = http->get(path);
    ASSERT_EQ(form.status, 200);
    EXPECT_TRUE(form.header("content-type").startsWith("text/html"));
    // The form offers the three seeded accounts, including the one without a password.
    for (const QString &email : {sandbox_demo::email, sandbox_demo::noPasswordEmail, sandbox_demo::teamEmail})
        EXPECT_TRUE(form.body.contains(email.toUtf8())) << email.toStdString();
    EXPECT_TRUE(form.body.contains("action=\"/signin/continue\""));

    // The code is taken in its encoded form, so it can be put unchanged into the continue URL.
    // http->url only rebuilds a full URL so it can be parsed.
    const QString code = QUrlQuery(QUrl(http->url(path))).queryItemValue(QStringLiteral("code"), QUrl::FullyEncoded);
    const QString submit = QStringLiteral("/signin/continue?code=") + code + QStringLiteral("&email=")
        + QString::fromLatin1(QUrl::toPercentEncoding(sandbox_demo::noPasswordEmail));
    // Outcome blocked still redirects, but without a token, and it uses up the request.
    const HttpResult blocked = http->get(submit + QStringLiteral("&type=google&outcome=blocked"));
    ASSERT_EQ(blocked.status, 302);
    EXPECT_FALSE(QUrlQuery(location(blocked)).hasQueryItem(QStringLiteral("token")));
    // The request has been answered: submitting it again is refused.
    EXPECT_EQ(http->get(submit + QStringLiteral("&type=google&outcome=signIn")).header("x-sandbox-refusal"), "replayed");

    // A new request is built only for its code. The form is never loaded; the code goes straight
    // to the continue path with outcome signIn.
    const QString fresh = QUrlQuery(QUrl(http->url(pagePath(request(QStringLiteral("trevoofficial://"))))))
                              .queryItemValue(QStringLiteral("code"), QUrl::FullyEncoded);
    const HttpResult signedIn = http->get(QStringLiteral("/signin/continue?code=") + fresh + QStringLiteral("&email=")
                                          + QString::fromLatin1(QUrl::toPercentEncoding(sandbox_demo::noPasswordEmail))
                                          + QStringLiteral("&type=google&outcome=signIn"));
    ASSERT_EQ(signedIn.status, 302);
    // The token from that redirect signs in as the account chosen in the form, not the default
    // demo account.
    const QString session =
        sessionToken(QUrlQuery(location(signedIn)).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("d"));
    EXPECT_EQ(http->get(QStringLiteral("/norvale/api/clientUser/getInfo"), ::token(session)).data()["email"],
              sandbox_demo::noPasswordEmail.toStdString());
}
