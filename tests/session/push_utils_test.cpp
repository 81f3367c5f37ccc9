// Push notifications behind a fake messaging client: nothing on desktops, a
// start that never waits for the permission answer, the token (masked in the
// log, sent at sign-in), foreground toasts and tapped notifications.

#include "common/async.h"
#include "generated/json/base/json_field.h"
#include "global/global_state.h"
#include "platform/platform.h"
#include "session/push_utils.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/navigator.h"
#include "tools/push_token.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace {
// What the fake messaging service answers and what it was asked. Shared with
// the fake's waits, which may outlive the fake itself.
struct FakeMessaging {
    // askIos returns this value; while it is empty askIos polls every 10 ms and never completes,
    // which is how an unanswered system prompt is modelled.
    std::optional<PushPermission> iosAnswer = PushPermission::authorized; // none: the user never answers
    std::optional<bool> androidAnswer = true;
    PushTokenResult token{QStringLiteral("fcm-0123456789abcdef-token"), {}};
    std::optional<PushMessage> launchMessage;
    // Each counter is raised once per call of the matching client method, before any wait, so a
    // call counts even while its answer is still pending.
    int permissionRequests = 0;
    int systemPermissionRequests = 0;
    int tokenRequests = 0;
    int settingsOpened = 0;
    // Empty until PushUtils registers its handlers during init; tests call them directly to
    // deliver a message in the foreground or a tapped notification.
    PushMessagingClient::MessageHandler foreground;
    PushMessagingClient::MessageHandler opened;
};

// Every override forwards to a static coroutine that takes the shared_ptr by value; a by-value
// coroutine parameter lives in the coroutine frame, so a pending wait keeps FakeMessaging alive
// after install() has replaced this client.
class FakeMessagingClient : public PushMessagingClient {
public:
    explicit FakeMessagingClient(std::shared_ptr<FakeMessaging> fake) : m_fake(std::move(fake)) {}

    Task<PushPermission> requestPermission() override { return askIos(m_fake); }
    Task<bool> requestSystemNotificationPermission() override { return askAndroid(m_fake); }
    void openNotificationSettings() override { ++m_fake->settingsOpened; }
    Task<PushTokenResult> getToken() override { return token(m_fake); }
    void setForegroundMessageHandler(MessageHandler handler) override { m_fake->foreground = std::move(handler); }
    void setOpenedMessageHandler(MessageHandler handler) override { m_fake->opened = std::move(handler); }
    Task<std::optional<PushMessage>> getInitialMessage() override { return launch(m_fake); }

private:
    static Task<PushPermission> askIos(std::shared_ptr<FakeMessaging> fake)
    {
        ++fake->permissionRequests;
        while (!fake->iosAnswer)
            co_await delay(10);
        co_return *fake->iosAnswer;
    }
    static Task<bool> askAndroid(std::shared_ptr<FakeMessaging> fake)
    {
        ++fake->systemPermissionRequests;
        while (!fake->androidAnswer)
            co_await delay(10);
        co_return *fake->androidAnswer;
    }
    // The token is read after the await, so a test that changes fake->token between calls gets the
    // new value.
    static Task<PushTokenResult> token(std::shared_ptr<FakeMessaging> fake)
    {
        ++fake->tokenRequests;
        co_await delay(0);
        co_return fake->token;
    }
    // launchMessage is read after the await, so setting it any time before init takes effect.
    static Task<std::optional<PushMessage>> launch(std::shared_ptr<FakeMessaging> fake)
    {
        co_await delay(0);
        co_return fake->launchMessage;
    }
    std::shared_ptr<FakeMessaging> m_fake;
};

QStringList g_console;
// Keeps every message text of any type while installed, for checking the exact lines iOS writes.
void captureConsole(QtMsgType, const QMessageLogContext &, const QString &text) { g_console << text; }

// Compared exactly with the dialog text shown after an Android refusal.
const QString kDeniedText = QStringLiteral("You need to enable the system notification permission to receive messages normally.");

class PushUtilsTest : public ServiceTest {
protected:
    // PushUtils is a process-wide instance; resetting it on both ends keeps the client, token and
    // handlers of one case out of the next.
    void SetUp() override
    {
        ServiceTest::SetUp();
        PushUtils::instance().resetForTesting();
        g_console.clear();
    }
    void TearDown() override
    {
        PushUtils::instance().resetForTesting();
        ServiceTest::TearDown();
    }
    // Each call makes a new FakeMessaging and a new client; the test keeps the shared_ptr to steer
    // the answers and read the counters.
    std::shared_ptr<FakeMessaging> install()
    {
        auto fake = std::make_shared<FakeMessaging>();
        PushUtils::instance().setMessagingClient(std::make_unique<FakeMessagingClient>(fake));
        return fake;
    }
    // Runs init on `kind`; it must be finished when the call returns.
    void initOn(PlatformKind kind)
    {
        // Init must finish within the call itself, even when a permission answer never comes; an
        // ASSERT inside a helper only leaves this helper, not the test.
        Platform::setCurrent(kind);
        Task<void> init = PushUtils::instance().init();
        ASSERT_TRUE(init.isReady());
        init.result();
    }
    // Counts log entries equal to the whole message, not ones that merely contain it.
    int logCount(const QString &message) const { return int(logMessages().count(message)); }
};
} // namespace

TEST_F(PushUtilsTest, DesktopsSetNothingUp)
{
    // A new client per kind, so the counters and handlers checked belong only to that platform's
    // start.
    for (const PlatformKind kind : {PlatformKind::Windows, PlatformKind::MacOS, PlatformKind::Linux}) {
        const auto fake = install();
        initOn(kind);
        drainEvents(50);
        EXPECT_EQ(fake->permissionRequests + fake->systemPermissionRequests + fake->tokenRequests, 0);
        EXPECT_FALSE(fake->foreground || fake->opened);
    }
    EXPECT_FALSE(PushUtils::instance().token().has_value());
}

// Both answers are left empty, so the permission coroutine never finishes; init must still be
// ready, install both handlers and get a token. The request sum is 1 because iOS asks through
// requestPermission and Android through requestSystemNotificationPermission, each once. The stored
// notificationPermission key is removed first because a stored Android refusal makes later starts
// skip asking.
TEST_F(PushUtilsTest, StartDoesNotWaitForThePermissionAnswer)
{
    for (const PlatformKind kind : {PlatformKind::IOS, PlatformKind::Android}) {
        PushUtils::instance().resetForTesting();
        LocalStorage::remove(StorageKey::notificationPermission);
        const auto fake = install();
        fake->iosAnswer.reset();
        fake->androidAnswer.reset(); // the user looks at the question for ever
        initOn(kind);
        EXPECT_TRUE(fake->foreground && fake->opened);
        ASSERT_TRUE(spinUntil([] { return PushUtils::instance().token().has_value(); }, 5000));
        EXPECT_EQ(fake->permissionRequests + fake->systemPermissionRequests, 1);
    }
}

// Each iOS answer must write exactly one console line beginning with "User ", and none of them,
// not even a refusal, may open an overlay.
TEST_F(PushUtilsTest, IosReportsThePermissionAnswerOnTheConsole)
{
    const struct {
        PushPermission answer;
        const char *line;
    } cases[] = {{PushPermission::authorized, "User granted permission"},
                 {PushPermission::provisional, "User granted provisional permission"},
                 {PushPermission::denied, "User declined or has not accepted permission"}};
    // The capturing handler is swapped in by hand and put back after the loop, which only holds
    // EXPECTs, so the restore is always reached.
    const QtMessageHandler previous = qInstallMessageHandler(captureConsole);
    for (const auto &c : cases) {
        g_console.clear();
        const auto fake = install();
        fake->iosAnswer = c.answer;
        initOn(PlatformKind::IOS);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_TRUE(spinUntil([&] { return g_console.contains(line); }, 5000));
        drainEvents(20);
        EXPECT_EQ(g_console.filter(QRegularExpression(QStringLiteral("^User "))).size(), 1);
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

// On Android the notificationPermission key turns true only after a refusal; a grant leaves it
// false, and a stored true makes later starts skip both the question and the dialog.
TEST_F(PushUtilsTest, AndroidAsksOnceAndPointsARefusalToTheSettings)
{
    // Granted: nothing shown, and the next start may ask again.
    auto fake = install();
    initOn(PlatformKind::Android);
    ASSERT_TRUE(spinUntil([&] { return fake->systemPermissionRequests == 1; }, 5000));
    drainEvents(50);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    EXPECT_FALSE(LocalStorage::getBool(StorageKey::notificationPermission));

    // Refused: the dialog once, its confirm opens the settings.
    fake = install();
    fake->androidAnswer = false;
    initOn(PlatformKind::Android);
    ASSERT_TRUE(spinUntil([] { return DialogUtils::instance().overlayCount() == 1; }, 5000));
    EXPECT_EQ(DialogUtils::instance().topText(), kDeniedText);
    EXPECT_TRUE(LocalStorage::getBool(StorageKey::notificationPermission));
    // The settings counter is checked with no event drain, so pressing confirm must open the
    // settings at once.
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("confirm"));
    EXPECT_EQ(fake->settingsOpened, 1);

    // Later starts neither ask nor show it.
    fake = install();
    fake->androidAnswer = false;
    initOn(PlatformKind::Android);
    drainEvents(100);
    EXPECT_EQ(fake->systemPermissionRequests, 0);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

// A failed request logs its error and yields no token. The failed call and the first good call
// each reach the client; the third is answered from the held token, hence tokenRequests is 2 and
// one getToken log line. The mask keeps the first and last four characters:
// "fcm-0123456789abcdef-token" logs as "fcm-******oken", and "short" becomes only asterisks.
TEST_F(PushUtilsTest, TokenIsHeldMaskedInTheLogAndSentAtSignIn)
{
    auto fake = install();
    fake->token = {std::nullopt, QStringLiteral("SERVICE_NOT_AVAILABLE")};
    Platform::setCurrent(PlatformKind::Android);
    EXPECT_FALSE(waitFor(PushUtils::instance().getToken()).has_value());
    EXPECT_EQ(logCount(QStringLiteral("getTokenError: SERVICE_NOT_AVAILABLE")), 1);

    // Not retried on its own; the next call asks again.
    const QString token = QStringLiteral("fcm-0123456789abcdef-token");
    fake->token = {token, {}};
    EXPECT_EQ(waitFor(PushUtils::instance().getToken()), token);
    EXPECT_EQ(waitFor(PushUtils::instance().getToken()), token);
    EXPECT_EQ(fake->tokenRequests, 2);
    EXPECT_EQ(PushToken::current(), token);
    EXPECT_EQ(logCount(QStringLiteral("getToken: fcm-******oken")), 1);
    EXPECT_FALSE(operationLogText().contains(token));
    EXPECT_FALSE(operationLogText().contains(QStringLiteral("0123456789abcdef")));
    EXPECT_EQ(PushUtils::maskToken(QStringLiteral("short")), QStringLiteral("******"));

    // The held token must then appear as fcmToken in the body of the token exchange made during
    // sign-in.
    ASSERT_TRUE(signIn());
    const auto exchange = server.recordedRequests(QStringLiteral("/norvale/api/base/V2GetToken"));
    ASSERT_FALSE(exchange.isEmpty());
    EXPECT_EQ(Json::parse(exchange.last().body.toStdString())["fcmToken"], token.toStdString());
}

// Only non-empty notification text becomes a toast, but every message is logged: three calls give
// three log lines and one toast.
TEST_F(PushUtilsTest, ForegroundMessagesShowTheirNotificationText)
{
    const auto fake = install();
    initOn(PlatformKind::IOS);
    fake->foreground(PushMessage{QStringLiteral("Your invitation was accepted")});
    fake->foreground(PushMessage{std::nullopt});
    fake->foreground(PushMessage{QString()});
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Your invitation was accepted")});
    EXPECT_EQ(logCount(QStringLiteral("Got a message whilst in the foreground!")), 3);
}

// A tap while signed out is logged yet leaves the route at "/main"; two taps once signed in push
// "/invitation" only once.
TEST_F(PushUtilsTest, TappedNotificationsOpenTheInvitationScreenOnceAndOnlyWhenSignedIn)
{
    const auto fake = install();
    initOn(PlatformKind::Android);

    // Nobody signed in: nothing opens.
    fake->opened(PushMessage{});
    drainEvents(50);
    EXPECT_EQ(Navigator::instance().routes(), QStringList{QStringLiteral("/main")});
    EXPECT_EQ(logCount(QStringLiteral("app 在后台，点击通知，就打开邀请页面")), 1);

    GlobalState::instance().signState = SignState::signIn();
    fake->opened(PushMessage{});
    fake->opened(PushMessage{});
    drainEvents(50);
    EXPECT_EQ(Navigator::instance().routes(), (QStringList{QStringLiteral("/main"), QStringLiteral("/invitation")}));
}

TEST_F(PushUtilsTest, TheNotificationThatLaunchedTheClientOpensTheInvitationScreen)
{
    // Navigator and logs are reset on each pass because the wait expects exactly one launch log
    // line; the screen opens only when signed in.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        Navigator::instance().resetForTesting();
        LoggerManager::instance().clearOperationLogs();
        GlobalState::instance().signState = signedIn ? SignState::signIn() : SignState::signOut();
        const auto fake = install();
        fake->launchMessage = PushMessage{QStringLiteral("Reward")};
        initOn(PlatformKind::IOS);
        ASSERT_TRUE(spinUntil([&] { return logCount(QStringLiteral("app 关闭了，点击通知，就打开邀请页面")) == 1; }, 5000));
        drainEvents(20);
        EXPECT_EQ(Navigator::instance().currentRoute(),
                  signedIn ? QStringLiteral("/invitation") : QStringLiteral("/main"));
    }
}
