/*
 * Tests the global sign and connect state: starting from a stored user record, and the reactions
 * that run when signState, connectState or connectType are assigned. Those reactions write
 * connectStateChanged--- lines with a number to the operation log, clear storage keys and the
 * user, show warning overlays, navigate and send analytics events. The fixture gives each test
 * fresh local storage, a reset navigator and a recording analytics sink, and each test calls init
 * before assigning any state.
 */
#include "config/path_constant.h"
#include "global/global_state.h"
#include "tools/navigator.h"
#include "support/recording_analytics.h"
#include "support/test_support.h"
#include "tools/dialog_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "session/user_utils.h"

namespace {
class GlobalStateTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        // Storage is reset and its init awaited before the test starts, since init and the
        // reactions read and remove keys there.
        LocalStorage::resetForTesting();
        waitFor(LocalStorage::init());
        Navigator::instance().resetForTesting();
        analytics = RecordingAnalytics::install();
    }
    // Writes the user's toJson text to the user info file, which init reads to start signed in.
    void storeUser(const QString &token)
    {
        UserInfoResponseData user;
        user.token = token;
        user.email = QStringLiteral("someone@trevo.dev");
        FileUtils::writeFile(QString::fromStdString(user.toJson().dump()), PathConstant::userInfoFilePath());
    }
    int countInLog(const QString &needle) const { return operationLogText().count(needle); }

    RecordingAnalytics *analytics = nullptr;
    // The same singleton in every test; nothing here resets it, so each test calls init first.
    GlobalState &state = GlobalState::instance();
};
} // namespace

TEST_F(GlobalStateTest, StartsSignedInFromAStoredRecordWithoutNotifying)
{
    storeUser(QStringLiteral("session-token"));
    state.init();
    EXPECT_TRUE(state.isSignIn());
    EXPECT_EQ(UserUtils::getToken(), QStringLiteral("session-token"));
    // Starting signed in from the file sets the state without running the change reaction, so no
    // connectStateChanged line is logged.
    EXPECT_EQ(countInLog(QStringLiteral("connectStateChanged---")), 0);
}

TEST_F(GlobalStateTest, FirstSignOutAssignmentRunsTheReactionOnce)
{
    state.init();
    ASSERT_TRUE(state.isSignOut());
    LocalStorage::setString(StorageKey::connectType, QStringLiteral("location"));

    // signOut equals the state after init, yet this first assignment still runs the reaction: one
    // line with 0 is logged and connectType is removed.
    state.signState = SignState::signOut(); // first assignment since start
    EXPECT_EQ(countInLog(QStringLiteral("connectStateChanged---0")), 1);
    EXPECT_FALSE(LocalStorage::hasKey(StorageKey::connectType));

    LocalStorage::setString(StorageKey::connectType, QStringLiteral("location"));
    state.signState = SignState::signOut(); // equal again: nothing runs
    EXPECT_TRUE(LocalStorage::hasKey(StorageKey::connectType));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

TEST_F(GlobalStateTest, OfflineWarnsAndSignsOutAndALaterSignOutSignsOutAgain)
{
    storeUser(QStringLiteral("t"));
    state.init();
    Navigator::instance().toNamed(QStringLiteral("/account")).detach();
    state.connectState = ConnectState::connected();

    // Going offline shows one warning overlay, replaces /account with /main, disconnects, clears
    // the user in memory and empties the stored file.
    state.signState = SignState::offLine();
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_EQ(Navigator::instance().currentRoute(), QStringLiteral("/main"));
    EXPECT_TRUE(state.isUnConnected());
    EXPECT_FALSE(UserUtils::userModule().value().has_value());
    EXPECT_EQ(FileUtils::readFile(PathConstant::userInfoFilePath()), QString());

    // Sign in again in memory, then a plain sign-out: the reaction runs, no new warning.
    UserInfoResponseData user;
    user.token = QStringLiteral("t2");
    UserUtils::userModule() = user;
    // The overlay count stays at 1: the plain sign-out clears the user again but adds no warning.
    state.signState = SignState::signOut();
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_FALSE(UserUtils::userModule().value().has_value());
}

TEST_F(GlobalStateTest, SignOutDuringReloadStillEndsUnconnected)
{
    storeUser(QStringLiteral("t"));
    state.init();
    // A sign-out during a reload logs state 4 and then state 0, and the state ends unconnected.
    state.connectState = ConnectState::reloadConnect();
    state.signState = SignState::signOut();
    EXPECT_TRUE(state.isUnConnected());
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("connectStateChanged---4")));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("connectStateChanged---0")));
}

TEST_F(GlobalStateTest, ConnectedSendsTheStartEventAndTypeSwitchesAlwaysNotify)
{
    state.init();
    state.init(); // a second start keeps one set of listeners
    state.connectState = ConnectState::connected();
    // A single line with 2 after two init calls shows that the listeners were not added twice. The
    // one analytics event is start_accelerate with mode smart.
    EXPECT_EQ(countInLog(QStringLiteral("connectStateChanged---2")), 1);
    ASSERT_EQ(analytics->names(), QStringList{QStringLiteral("start_accelerate")});
    EXPECT_EQ(analytics->events.first().second.value("mode"), QStringLiteral("smart"));

    int notified = 0;
    const Subscription counting = state.connectType.listen([&](const ConnectType &) { ++notified; });
    // Each of the four assignments changes the value, and each must notify the listener: 2 rounds
    // give 4 calls.
    for (int i = 0; i < 2; ++i) {
        state.connectType = ConnectType::none();
        state.connectType = ConnectType::location();
    }
    EXPECT_EQ(notified, 4);
    EXPECT_TRUE(state.isLocationType());
    // Stored text that names no type falls back to smart.
    EXPECT_EQ(ConnectType::fromStored(QStringLiteral("bogus")), ConnectType::smart());
    EXPECT_EQ(ConnectType::fromStored(QStringLiteral("strategy")), ConnectType::strategy());
}
