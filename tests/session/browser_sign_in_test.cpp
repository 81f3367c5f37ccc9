// Browser sign-in against the stand-in's sign-in page: the Windows variant
// with the real loopback callback server (the test plays the browser), the
// URL-scheme platforms with a fake web authentication, and the callback's
// handling itself.

#include "app_config.h"
#include "common/async.h"
#include "global/global_state.h"
#include "page/login/login_logic.h"
#include "platform/platform.h"
#include "sandbox_seed.h"
#include "session/login_callback_server.h"
#include "session/login_utils.h"
#include "session/scheme_web_authentication.h"
#include "session/user_utils.h"
#include "session/web_authentication.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/navigator.h"

#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {
// One HTTP reply as the test browser sees it; status stays 0 when the reply carried no HTTP
// status.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray location;
    QByteArray body;
};

// Waits up to 3 s until the socket is connected or has given up; only a completed connection
// counts, so a refused or silent port yields false.
bool connectTo(QTcpSocket &socket, const QHostAddress &address, int port)
{
    socket.connectToHost(address, quint16(port));
    spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || socket.state() == QAbstractSocket::UnconnectedState; }, 3000);
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Sends raw bytes to a loopback port and collects what comes back until the
// server closes the connection (or `waitMs` passes).
QByteArray rawExchange(const QHostAddress &address, int port, const QByteArray &bytes, int waitMs = 5000)
{
    // A failed connection returns a fixed marker, which lets callers tell a closed port from an
    // open one that answered nothing.
    QTcpSocket socket;
    if (!connectTo(socket, address, port))
        return "<no connection>";
    socket.write(bytes);
    QByteArray received;
    // Data is read on each poll and once more afterwards, since the last bytes may arrive together
    // with the disconnect.
    spinUntil(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    received += socket.readAll();
    socket.abort();
    return received;
}

bool accepts(const QHostAddress &address, int port)
{
    QTcpSocket socket;
    return connectTo(socket, address, port);
}

// Listening on ::1 with port 0 lets the system choose any free port; false means this machine has
// no IPv6 loopback and the IPv6 checks are skipped.
bool hasIpv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

class BrowserSignInTest : public ServiceTest {
protected:
    // The sign-in page is pointed at this server's /signin, the callback server is reset, browser
    // opening and bring-to-front are recorded, and redirects are made manual so the test sees each
    // 302 and its Location itself.
    void SetUp() override
    {
        ServiceTest::SetUp();
        Environment env = AppConfig::instance().environment();
        env.signInPageUrl = server.origin() + QStringLiteral("/signin");
        AppConfig::instance().setEnvironmentForTesting(env);
        LoginCallbackServer::instance().resetForTesting();
        WebAuthentication::openBrowser() = [this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        };
        LoginCallbackServer::bringToFront() = [this] { ++broughtToFront; };
        GlobalState::instance().init();
        browser.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    // Undoes SetUp's replacements and cancels any scheme attempt still pending so the next case
    // starts with none.
    void TearDown() override
    {
        LoginCallbackServer::instance().resetForTesting();
        SchemeWebAuthentication::instance().cancel();
        WebAuthentication::install(nullptr);
        WebAuthentication::resetOpenBrowser();
        ServiceTest::TearDown();
    }

    // Sends a GET through the test browser and waits for it to finish; the reply is deleted when
    // it leaves scope, after its parts are copied out.
    Answer get(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(browser.get(request));
        EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }));
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->rawHeader("Location"),
                reply->readAll()};
    }

    // The browser: the page the client opened, then wherever it redirects.
    // The page's answer goes to `page` when asked for.
    Answer playBrowser(Answer *page = nullptr)
    {
        EXPECT_FALSE(opened.isEmpty());
        const Answer signInPage = get(opened.value(opened.size() - 1));
        EXPECT_EQ(signInPage.status, 302) << signInPage.body.constData();
        if (page)
            *page = signInPage;
        return get(QString::fromUtf8(signInPage.location));
    }

    // The browser as a coroutine: the scheme URL the page redirects to.
    Task<QString> followPage(QString url)
    {
        std::unique_ptr<QNetworkReply> reply(browser.get(QNetworkRequest(QUrl(url))));
        co_await signalAwaiter(reply.get(), &QNetworkReply::finished);
        co_return QString::fromUtf8(reply->rawHeader("Location"));
    }

    // Posts a JSON mode to the server's control endpoint; the "blocked" mode used below makes the
    // page redirect without a token.
    void setPageMode(const QByteArray &mode)
    {
        QNetworkRequest control{QUrl(server.origin() + QStringLiteral("/__sandbox/signInPage"))};
        control.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(browser.post(control, "{\"mode\":\"" + mode + "\"}"));
        ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // The request the client put into the page URL, deciphered.
    static Json requestOf(const QString &pageUrl)
    {
        const QString code = QUrlQuery(QUrl(pageUrl)).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        return Json::parse(EncryptUtils::aesDecrypt(code).toStdString());
    }

    // Starts a Windows attempt the way the user does: connect, then "confirm".
    void startWindowsAttempt()
    {
        LoginUtils::toLoginH5();
        EXPECT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::confirm);
        EXPECT_EQ(DialogUtils::instance().topTitle(), QStringLiteral("Trevo"));
        EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("Wants to Use Browser to Sign In."));
        const int before = int(opened.size());
        DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("confirm"));
        EXPECT_TRUE(spinUntil([&] { return opened.size() > before; }, 3000));
    }

    int port() const { return LoginCallbackServer::instance().port(); }
    QString validBaseToken() { return server.state().sessions.issueBaseToken(sandbox_demo::uuid); }
    // A minimal complete GET head: request line, Host, User-Agent and the blank line ending the
    // head; the malformed variants below each change one part of it.
    QString callbackRequest(const QString &target, const QString &host) const
    {
        return QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nUser-Agent: test\r\n\r\n").arg(target, host);
    }

    QNetworkAccessManager browser;
    QStringList opened;
    int broughtToFront = 0;
};

// A fake of the web authentication of the URL-scheme platforms.
class FakeWebAuthentication : public WebAuthentication {
public:
    // Each call records its arguments, then returns whatever task answer produces, so a case
    // decides the outcome.
    std::function<Task<QString>(QString url, QString scheme)> answer;
    QStringList urls;
    QStringList schemes;

    Task<QString> authenticate(QString url, QString callbackUrlScheme) override
    {
        urls << url;
        schemes << callbackUrlScheme;
        return answer(std::move(url), std::move(callbackUrlScheme));
    }
};

// A coroutine that throws a WebAuthenticationError with the given message, so awaiting it fails
// the way a platform authentication error would.
Task<QString> throwing(QString message) { throw WebAuthenticationError(QStringLiteral("X"), message); co_return QString(); }
} // namespace

TEST_F(BrowserSignInTest, WindowsSignsInThroughThePageAndTheLoopbackCallback)
{
    Platform::setCurrent(PlatformKind::Windows);
    startWindowsAttempt();
    // While the attempt waits, the pending flag is set and the callback server listens on a real
    // port.
    EXPECT_TRUE(GlobalState::instance().browserSignInPending());
    ASSERT_GT(port(), 0);
    ASSERT_TRUE(LoginCallbackServer::instance().isListening());

    // The request names the callback with its port, in the order the page expects.
    const Json request = requestOf(opened.last());
    // Keys are gathered in stored order, checking the JSON keeps the field order the page expects.
    std::vector<std::string> keys;
    for (auto it = request.begin(); it != request.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"scheme", "currentDate", "clientId", "language"}));
    EXPECT_EQ(QString::fromStdString(request["scheme"].get<std::string>()), QStringLiteral("http://localhost:%1/").arg(port()));
    EXPECT_TRUE(opened.last().startsWith(server.origin() + QStringLiteral("/signin?code=")));

    // Loopback only, on both loopback addresses, never on the machine's other addresses.
    const int callbackPort = port();
    EXPECT_TRUE(accepts(QHostAddress::LocalHost, callbackPort));
    if (hasIpv6Loopback())
        EXPECT_TRUE(accepts(QHostAddress::LocalHostIPv6, callbackPort));
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            EXPECT_FALSE(accepts(address, callbackPort)) << address.toString().toStdString();
    }

    Answer page;
    const Answer callback = playBrowser(&page);
    EXPECT_EQ(callback.status, 200);
    EXPECT_EQ(callback.contentType, "text/html");
    EXPECT_TRUE(callback.body.contains("Success!"));
    EXPECT_TRUE(callback.body.contains("Login is successful, you can close this page!"));

    // A successful callback signs in, clears the pending flag, stops listening, brings the window
    // forward once and dismisses the loading overlay.
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isSignIn(); }));
    EXPECT_EQ(UserUtils::userModule().value()->email, sandbox_demo::email);
    EXPECT_EQ(UserUtils::userModule().value()->loginType, QStringLiteral("google"));
    EXPECT_FALSE(GlobalState::instance().browserSignInPending());
    EXPECT_FALSE(LoginCallbackServer::instance().isListening());
    EXPECT_FALSE(accepts(QHostAddress::LocalHost, callbackPort));
    EXPECT_EQ(broughtToFront, 1);
    EXPECT_TRUE(spinUntil([] { return DialogUtils::instance().overlayCount() == 0; }, 3000)); // loading dismissed

    // The log names the callback, never its token.
    const QString token = QUrlQuery(QUrl(QString::fromUtf8(page.location))).queryItemValue(QStringLiteral("token"));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(UserUtils::userModule().value()->baseToken, token);
    const QString log = operationLogText();
    EXPECT_FALSE(log.contains(token));
    EXPECT_TRUE(log.contains(QStringLiteral("sign-in callback received: http://localhost:%1/auth/callback\n").arg(callbackPort)));
    EXPECT_FALSE(log.contains(QStringLiteral("token=")));
    // The token the client sent to V2GetToken is taken from the recorded request body; it too must
    // not reach the operation log.
    const QString exchanged = QString::fromStdString(
        Json::parse(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).last().body.toStdString())["token"]
            .get<std::string>());
    EXPECT_FALSE(log.contains(exchanged));
}

TEST_F(BrowserSignInTest, StrayAndHostileRequestsSignNobodyInAndTheAttemptKeepsWaiting)
{
    Platform::setCurrent(PlatformKind::Windows);
    startWindowsAttempt();
    const int p = port();
    ASSERT_GT(p, 0);
    const QString token = validBaseToken();
    const QString target = QStringLiteral("/auth/callback?token=%1&type=google").arg(token);
    const QString host = QStringLiteral("localhost:%1").arg(p);

    // Each request changes one thing from a valid callback: path, method, Host header, version,
    // body or size; the last has no line end at all and exceeds maxRequestHeadBytes by ten bytes.
    const struct {
        const char *name;
        QByteArray bytes;
    } hostile[] = {
        {"wrong path", callbackRequest(QStringLiteral("/callback?token=%1&type=google").arg(token), host).toLatin1()},
        {"longer path", callbackRequest(QStringLiteral("/auth/callbackx?token=%1&type=google").arg(token), host).toLatin1()},
        {"favicon", callbackRequest(QStringLiteral("/favicon.ico"), host).toLatin1()},
        {"POST", callbackRequest(target, host).replace(0, 3, QStringLiteral("POST")).toLatin1()},
        {"foreign Host", callbackRequest(target, QStringLiteral("evil.example:%1").arg(p)).toLatin1()},
        {"Host of another port", callbackRequest(target, QStringLiteral("localhost:%1").arg(p + 1)).toLatin1()},
        {"Host without port", callbackRequest(target, QStringLiteral("localhost")).toLatin1()},
        {"no Host", QStringLiteral("GET %1 HTTP/1.1\r\n\r\n").arg(target).toLatin1()},
        {"two Hosts", QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nHost: evil.example\r\n\r\n").arg(target, host).toLatin1()},
        {"no version", QStringLiteral("GET %1\r\nHost: %2\r\n\r\n").arg(target, host).toLatin1()},
        {"GET with a body", QStringLiteral("GET %1 HTTP/1.1\r\nHost: %2\r\nContent-Length: 4\r\n\r\nbody").arg(target, host).toLatin1()},
        {"oversized head", QByteArray("GET ") + QByteArray(LoginCallbackServer::maxRequestHeadBytes + 10, 'a')},
    };
    // Every malformed request gets a 404 and leaves the server listening, so a later real callback
    // can still arrive.
    for (const auto &request : hostile) {
        const QByteArray answer = rawExchange(QHostAddress::LocalHost, p, request.bytes);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 404")) << request.name << ": " << answer.left(80).constData();
        EXPECT_TRUE(LoginCallbackServer::instance().isListening()) << request.name;
    }
    // A request head that never completes gets no answer and changes nothing.
    EXPECT_EQ(rawExchange(QHostAddress::LocalHost, p, callbackRequest(target, host).toLatin1().chopped(2), 300), QByteArray());
    drainEvents(50);
    EXPECT_FALSE(GlobalState::instance().isSignIn());
    EXPECT_TRUE(GlobalState::instance().browserSignInPending());
    // None of these requests reached the token exchange, and the token never entered the log.
    EXPECT_TRUE(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).isEmpty());
    EXPECT_FALSE(operationLogText().contains(token));

    // The real callback (over ::1 as a browser may use) still works with the untouched token...
    const QHostAddress v6(QHostAddress::LocalHostIPv6);
    const QHostAddress via = accepts(v6, p) ? v6 : QHostAddress(QHostAddress::LocalHost);
    const QByteArray answer = rawExchange(via, p, callbackRequest(target, QStringLiteral("[::1]:%1").arg(p)).toLatin1());
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(80).constData();
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isSignIn(); }));
    // ...and is the only one: a second callback finds the port closed.
    EXPECT_EQ(rawExchange(QHostAddress::LocalHost, p, callbackRequest(target, host).toLatin1()), QByteArray("<no connection>"));
    EXPECT_EQ(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).size(), 1);
}

TEST_F(BrowserSignInTest, WindowsCallbackWithoutTokenShowsTheBlockedPageAndOpensTheEmailSignIn)
{
    Platform::setCurrent(PlatformKind::Windows);
    // The mode is set before the attempt so the page's redirect to the callback carries no token.
    setPageMode("blocked");
    startWindowsAttempt();
    const Answer callback = playBrowser();
    EXPECT_EQ(callback.status, 200);
    EXPECT_TRUE(callback.body.contains("Sign in blocked!"));
    // A callback without a token ends the attempt and routes to the email sign-in screen.
    ASSERT_TRUE(spinUntil([] { return Navigator::instance().currentRoute() == QStringLiteral("/signIn"); }, 3000));
    EXPECT_FALSE(GlobalState::instance().isSignIn());
    EXPECT_FALSE(GlobalState::instance().browserSignInPending());
    EXPECT_FALSE(LoginCallbackServer::instance().isListening());
}

TEST_F(BrowserSignInTest, WindowsCancelTimeOutAndASecondAttempt)
{
    Platform::setCurrent(PlatformKind::Windows);
    // "Cancel" in the confirmation opens nothing.
    LoginUtils::toLoginH5();
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("cancel"));
    drainEvents(50);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(GlobalState::instance().browserSignInPending());
    EXPECT_FALSE(LoginCallbackServer::instance().isListening());

    // A second attempt closes the first one's port; the first ends quietly.
    Task<void> first = LoginUtils::_signInWithH5();
    const int firstPort = port();
    Task<void> second = LoginUtils::_signInWithH5();
    waitFor(std::move(first));
    if (port() != firstPort)
        EXPECT_FALSE(accepts(QHostAddress::LocalHost, firstPort));
    EXPECT_TRUE(GlobalState::instance().browserSignInPending());

    // Unanswered, the attempt ends at its time-out: the port closes, the flag stays set.
    LoginCallbackServer::instance().setTimeoutMs(300);
    Task<void> timed = LoginUtils::_signInWithH5();
    const int timedPort = port();
    waitFor(std::move(second)); // replaced by the timed one
    waitFor(std::move(timed), 5000);
    EXPECT_FALSE(LoginCallbackServer::instance().isListening());
    EXPECT_TRUE(GlobalState::instance().browserSignInPending());
    EXPECT_EQ(broughtToFront, 0);
    // A callback after the time-out finds nobody.
    const QString target = QStringLiteral("/auth/callback?token=%1&type=google").arg(validBaseToken());
    EXPECT_EQ(rawExchange(QHostAddress::LocalHost, timedPort, callbackRequest(target, QStringLiteral("localhost:%1").arg(timedPort)).toLatin1()),
              QByteArray("<no connection>"));
    EXPECT_FALSE(GlobalState::instance().isSignIn());
    EXPECT_FALSE(operationLogText().contains(QStringLiteral("Login auth error")));
}

TEST_F(BrowserSignInTest, CallbackServerRefusesACallbackAddressOutsideLoopback)
{
    // Each address breaks a rule: https, a host other than localhost, no port, or a bare scheme;
    // each fails before any browser opens or port listens.
    for (const QString &callback : {QStringLiteral("https://localhost:23456"), QStringLiteral("http://example.com:23456"),
                                    QStringLiteral("http://localhost"), QStringLiteral("trevoofficial")}) {
        try {
            waitFor(LoginCallbackServer::instance().authenticate(QStringLiteral("http://127.0.0.1:1/signin"), callback));
            ADD_FAILURE() << callback.toStdString();
        } catch (const WebAuthenticationError &error) {
            EXPECT_STREQ(error.what(), "Callback url scheme must start with http://localhost:{port}");
        }
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(LoginCallbackServer::instance().isListening());
}

TEST_F(BrowserSignInTest, HandleResultReadsOnlyTheCallbackAndPassesTheTokenByteForByte)
{
    const QString token = validBaseToken();
    const struct {
        const char *name;
        QString url;
    } ignored[] = {
        {"other host", QStringLiteral("trevoofficial://other/callback?token=%1&type=google").arg(token)},
        {"other path", QStringLiteral("trevoofficial://auth/back?token=%1&type=google").arg(token)},
        {"other scheme", QStringLiteral("http://auth/callback?token=%1&type=google").arg(token)},
        {"not a URL", QStringLiteral("::::")},
    };
    // URLs with another host, path or scheme, or no URL at all, return false without navigating or
    // sending any request.
    for (const auto &c : ignored)
        EXPECT_FALSE(waitFor(LoginUtils::handleResult(c.url))) << c.name;
    EXPECT_EQ(Navigator::instance().currentRoute(), QStringLiteral("/main"));
    EXPECT_TRUE(server.recordedRequests().isEmpty());

    // A callback missing its type, missing its token or with an empty token returns false and
    // routes to /signIn; the navigator is reset first so each route check sees only its own case.
    for (const QString &incomplete : {QStringLiteral("trevoofficial://auth/callback?type=google"),
                                      QStringLiteral("trevoofficial://auth/callback?token=%1").arg(token),
                                      QStringLiteral("trevoofficial://auth/callback?token=&type=google")}) {
        Navigator::instance().resetForTesting();
        EXPECT_FALSE(waitFor(LoginUtils::handleResult(incomplete)));
        EXPECT_EQ(Navigator::instance().currentRoute(), QStringLiteral("/signIn")) << incomplete.toStdString();
    }
    EXPECT_TRUE(server.recordedRequests().isEmpty());

    // "+" stays "+", percent-escapes are undone, nothing else changes.
    EXPECT_FALSE(waitFor(LoginUtils::handleResult(QStringLiteral("trevoofficial://auth/callback?token=a+b%2Bc%2F%3D~&type=go+ogle"))));
    const Json exchange =
        Json::parse(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).last().body.toStdString());
    EXPECT_EQ(exchange["token"], "a+b+c/=~");
    EXPECT_EQ(exchange["flag"], "go+ogle");

    // Extra parameters are allowed; a second sign-in is refused with a toast.
    Navigator::instance().resetForTesting();
    // Extra query items before and after are ignored; the base token matches exactly, and a second
    // callback while signed in is refused with the toast, leaving two exchanges in all.
    EXPECT_TRUE(waitFor(LoginUtils::handleResult(QStringLiteral("trevoofficial://auth/callback?from=page&token=%1&type=apple&x=1").arg(token))));
    EXPECT_EQ(UserUtils::userModule().value()->baseToken, token);
    EXPECT_FALSE(waitFor(LoginUtils::handleResult(QStringLiteral("trevoofficial://auth/callback?token=%1&type=apple").arg(validBaseToken()))));
    EXPECT_EQ(toasts().last(), QStringLiteral("Please don't sign in repeatedly"));
    EXPECT_EQ(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).size(), 2);
}

TEST_F(BrowserSignInTest, SchemePlatformsSignInThroughTheirWebAuthentication)
{
    // The installed fake answers by following the server's page, so each platform signs in through
    // a real redirect.
    auto fake = std::make_shared<FakeWebAuthentication>();
    WebAuthentication::install(fake);
    // The fake plays the system browser: it follows the stand-in's page to the scheme callback.
    fake->answer = [this](QString url, QString) { return followPage(std::move(url)); };
    for (PlatformKind platform : {PlatformKind::Linux, PlatformKind::MacOS}) {
        Platform::setCurrent(platform);
        SCOPED_TRACE(Platform::osName().toStdString());
        // Each platform starts signed out; only macOS asks for confirmation first, Linux opens at
        // once.
        GlobalState::instance().signState = SignState::signOut();
        LoginUtils::toLoginH5();
        if (platform == PlatformKind::MacOS) {
            ASSERT_EQ(DialogUtils::instance().topText(), QStringLiteral("Wants to Use Browser to Sign In."));
            DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("confirm"));
        }
        ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isSignIn(); }));
        // The authenticator gets the bare scheme, while the request inside the page URL carries it
        // with "://".
        EXPECT_EQ(fake->schemes.last(), QStringLiteral("trevoofficial"));
        EXPECT_EQ(requestOf(fake->urls.last())["scheme"], "trevoofficial://");
        EXPECT_FALSE(GlobalState::instance().browserSignInPending());
    }
    // Two requests never share a client id, even within one millisecond.
    EXPECT_NE(requestOf(fake->urls[0])["clientId"], requestOf(fake->urls[1])["clientId"]);
    EXPECT_NE(requestOf(LoginUtils::getUrl(QStringLiteral("x")))["clientId"], requestOf(LoginUtils::getUrl(QStringLiteral("x")))["clientId"]);
}

TEST_F(BrowserSignInTest, SchemePlatformCancellationClearsThePendingFlagAndOtherErrorsAreLogged)
{
    Platform::setCurrent(PlatformKind::Linux);
    auto fake = std::make_shared<FakeWebAuthentication>();
    WebAuthentication::install(fake);

    // A cancellation message clears the pending flag and is not logged as an auth error.
    fake->answer = [](QString, QString) { return throwing(QStringLiteral("PlatformException: User canceled login")); };
    waitFor(LoginUtils::_signInWithH5());
    EXPECT_FALSE(GlobalState::instance().browserSignInPending());
    EXPECT_FALSE(operationLogText().contains(QStringLiteral("Login auth error")));

    // Any other error keeps the flag set and is logged with its message.
    fake->answer = [](QString, QString) { return throwing(QStringLiteral("browser crashed")); };
    waitFor(LoginUtils::_signInWithH5());
    EXPECT_TRUE(GlobalState::instance().browserSignInPending());
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("Login auth error: browser crashed")));
    EXPECT_FALSE(GlobalState::instance().isSignIn());
}

TEST_F(BrowserSignInTest, SchemeUrlSignsInOnlyForAPendingAttemptAndOnlyOnce)
{
    Platform::setCurrent(PlatformKind::Linux);
    SchemeWebAuthentication &scheme = SchemeWebAuthentication::instance();
    const QString stray = QStringLiteral("trevoofficial://auth/callback?token=%1&type=google").arg(validBaseToken());
    // With no attempt pending, deliver refuses even a well-formed callback and nothing about it is
    // logged.
    EXPECT_FALSE(scheme.deliver(stray)); // nothing pending
    drainEvents(50);
    EXPECT_FALSE(GlobalState::instance().isSignIn());
    EXPECT_FALSE(operationLogText().contains(QStringLiteral("token=")));

    // The attempt opens exactly one page and stays pending; URLs with another host or a longer
    // path are refused without ending it.
    Task<void> attempt = LoginUtils::_signInWithH5();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(scheme.isPending());
    EXPECT_FALSE(scheme.deliver(QStringLiteral("trevoofficial://settings/open?token=x")));
    EXPECT_FALSE(scheme.deliver(QStringLiteral("trevoofficial://auth/callbackx?token=x&type=y")));
    EXPECT_TRUE(scheme.isPending());

    // The real callback comes from the page's redirect; deliver accepts it once, refuses the
    // repeat, and one exchange results.
    const QString callback = QString::fromUtf8(get(opened.last()).location);
    EXPECT_TRUE(scheme.deliver(callback));
    EXPECT_FALSE(scheme.deliver(callback));
    waitFor(std::move(attempt));
    EXPECT_TRUE(GlobalState::instance().isSignIn());
    EXPECT_EQ(server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken")).size(), 1);
}

namespace {
// Records each setting and loaded URL and keeps the handlers the logic installs, so the test can
// drive page events by hand.
class FakeWebView : public LoginWebView {
public:
    bool javaScript = false;
    QString agent;
    Handlers handlers;
    QStringList loaded;
    void setJavaScriptEnabled(bool enabled) override { javaScript = enabled; }
    void setUserAgent(const QString &userAgent) override { agent = userAgent; }
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void loadUrl(const QString &url) override { loaded << url; }
};
} // namespace

TEST_F(BrowserSignInTest, AndroidPageTakesOverTheCallbackNavigation)
{
    Platform::setCurrent(PlatformKind::Android);
    auto view = std::make_unique<FakeWebView>();
    FakeWebView *web = view.get();
    LoginLogic logic(std::move(view));
    // onReady enables JavaScript, sets the shared user agent and loads one page whose request
    // names the app scheme.
    logic.onReady();
    EXPECT_TRUE(web->javaScript);
    EXPECT_EQ(web->agent, LoginLogic::userAgent);
    ASSERT_EQ(web->loaded.size(), 1);
    EXPECT_EQ(requestOf(web->loaded.last())["scheme"], "trevoofficial://");

    // The page loads behind a loading overlay; ordinary navigation is allowed.
    web->handlers.onPageStarted(web->loaded.last());
    EXPECT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::loading);
    web->handlers.onProgress(40);
    web->handlers.onPageFinished(web->loaded.last());
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    EXPECT_TRUE(web->handlers.onNavigationRequest(server.origin() + QStringLiteral("/other")));

    const QString callback = QString::fromUtf8(get(web->loaded.last()).location);
    ASSERT_TRUE(LoginLogic::isLoginCallback(callback));
    web->handlers.onPageStarted(callback);
    // Navigation to the callback is refused so the view does not load it; the client handles the
    // URL and signs in, and the overlay goes away.
    EXPECT_FALSE(web->handlers.onNavigationRequest(callback)); // refused: the client takes it
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isSignIn(); }));
    EXPECT_TRUE(spinUntil([] { return DialogUtils::instance().overlayCount() == 0; }, 3000));

    // A resource error is logged field by field across several lines, and the log never contains
    // the token query.
    web->handlers.onResourceError({-2, QStringLiteral("net::ERR_FAILED"), QStringLiteral("connect"), true});
    const QString log = operationLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("WebView is loading (progress : 40%)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Page started loading: trevoofficial://auth/callback\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("Page resource error:\n  code: -2\n  description: net::ERR_FAILED\n  errorType: connect\n  isForMainFrame: true\n          ")));
    EXPECT_FALSE(log.contains(QStringLiteral("token=")));
}
