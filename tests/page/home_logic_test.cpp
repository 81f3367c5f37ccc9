// The connect button's sequences against the service stand-in, on the macOS
// variant with a fake native side that runs the "core".

#include "common/async.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "global/global_state.h"
#include "page/main/home/home_logic.h"
#include "platform/channel_utils.h"
#include "platform/client/client_manager.h"
#include "platform/platform.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/network_utils.h"

#include "config/path_constant.h"
#include "tools/toast_utils.h"

#include <QFile>

namespace {
// Tests HomeLogic's connect sequence on the macOS variant: the regional check, the configuration
// and rules requests, then startConnect on the native side. The fixture sets the platform and
// initialises CoreControl and ClientManager for it. It installs a native side that records every
// method and answers startConnect with coreStarts, or never when coreHangs is set. It subscribes
// to connectState, so states lists every value in order. injectFault queues a failure or a delay
// on one path, and settle waits for a state with no sequence running. TearDown frees the logic
// before removing the native side and core control.
const QString kRegional = QStringLiteral("/norvale/api/clientUser/regionalRestrict/check");
const QString kConfig = QStringLiteral("/norvale/api/pickUpPoint/config");
const QString kRules = QStringLiteral("/norvale/api/groupRule/get");

class HomeLogicTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        useVariant(PlatformKind::MacOS);
        GlobalState::instance().init();
        ASSERT_TRUE(signIn());
        states.clear();
        watching = GlobalState::instance().connectState.listen([this](const ConnectState &s) { states << s.value(); });
        logic = std::make_unique<HomeLogic>();
    }
    void TearDown() override
    {
        logic.reset();
        ChannelUtils::setNativeSide({});
        CoreControl::setInstanceForTesting(nullptr);
        ServiceTest::TearDown();
    }
    // A test can call this again to change platform; each call reruns both inits and installs a
    // new native side.
    void useVariant(PlatformKind kind)
    {
        Platform::setCurrent(kind);
        CoreControl::init();
        ClientManager::init();
        // The fake native side: "startConnect" answers `coreStarts` (or never, when
        // `coreHangs`); every other call answers true and is recorded.
        ChannelUtils::setNativeSide([this](QString method, QVariant) -> Task<QVariant> {
            nativeCalls << method;
            if (method == QLatin1String("startConnect")) {
                // A ten-minute delay outlasts every wait in these tests, so startConnect
                // effectively never answers.
                if (coreHangs)
                    co_await delay(600000);
                co_return coreStarts;
            }
            co_return true;
        });
    }
    // A status of 0 queues no error, only the delay, which is how a response is made late; times
    // sets how many requests the fault affects.
    void injectFault(const QString &path, int status, int delayMs = 0, int times = 1)
    {
        SandboxFault f;
        f.path = path;
        f.times = times;
        f.status = status;
        f.code = status ? QStringLiteral("ERR_TEST") : QString();
        f.msg = status ? QStringLiteral("refused by test") : QString();
        f.delayMs = delayMs;
        server.injectFault(f);
    }
    // Both conditions are needed: the state alone can match before the sequence has finished.
    bool settle(ConnectState expected) { return spinUntil([&] { return GlobalState::instance().connectState() == expected && !logic->isSequenceRunning(); }, 5000); }
    int requests(const QString &path) const { return int(server.recordedRequests(path).size()); }

    std::unique_ptr<HomeLogic> logic;
    Subscription watching;
    QList<int> states;
    QStringList nativeCalls;
    bool coreStarts = true;
    bool coreHangs = false;
};
} // namespace

TEST_F(HomeLogicTest, OneTapConnectsAndASecondTapStops)
{
    logic->clickConnect();
    logic->clickConnect(); // a second tap while the sequence runs starts nothing
    ASSERT_TRUE(settle(ConnectState::connected()));
    // The recorded states show 1 while connecting and 2 when connected. The second tap added
    // neither a state nor a request.
    EXPECT_EQ(states, (QList<int>{1, 2}));
    EXPECT_EQ(requests(kRegional), 1);
    EXPECT_EQ(nativeCalls.count(QStringLiteral("startConnect")), 1);
    EXPECT_TRUE(analytics->names().contains(QStringLiteral("start_accelerate")));
    EXPECT_TRUE(ConnectUtils::currentPickUpPointConfig.has_value());
    EXPECT_TRUE(QFile::exists(PathConstant::configFilePath()));

    // A tap while connected disconnects, showing the loading overlay until closeConnect has run.
    logic->clickConnect();
    EXPECT_TRUE(spinUntil([] { return DialogUtils::instance().overlayCount() == 1; }, 2000)); // the loading overlay
    ASSERT_TRUE(settle(ConnectState::unConnected()));
    EXPECT_TRUE(nativeCalls.contains(QStringLiteral("closeConnect")));
    EXPECT_TRUE(analytics->names().contains(QStringLiteral("stop_accelerate")));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

// Failures before the core starts: what the user sees and where the state ends.
TEST_F(HomeLogicTest, FailedStepsEndUnconnectedAndKeepTheCachedAnswers)
{
    struct Case {
        const char *name;
        QString path;
        QList<int> expectedStates;
    };
    const Case cases[] = {
        {"region refused", kRegional, {}},
        {"no IP information and none stored", QStringLiteral("/getIpInfo"), {1, 0}},
        {"configuration refused", kConfig, {1, 0}},
        {"rules refused", kRules, {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectUtils::currentPickUpPointConfig = PickUpPointConfigResponseData{};
        ConnectUtils::currentPickUpPointConfig->mode = QStringLiteral("earlier");
        states.clear();
        ToastUtils::instance().resetForTesting();
        LocalStorage::remove(StorageKey::ipInfo);
        // The IP information is asked for again after a failure.
        injectFault(c.path, 403, 0, c.path == QLatin1String("/getIpInfo") ? 2 : 1);
        logic->clickConnect();
        // Waiting until states no longer ends at 1 covers both the empty list and the return to 0.
        ASSERT_TRUE(spinUntil([&] { return !logic->isSequenceRunning() && !states.endsWith(1); }, 5000));
        EXPECT_EQ(states, c.expectedStates);
        EXPECT_TRUE(GlobalState::instance().isUnConnected());
        // Either text is accepted, since which one appears depends on how the failing step reports
        // the refusal.
        EXPECT_TRUE(toasts().contains(QStringLiteral("refused by test")) || toasts().contains(QStringLiteral("Get data is empty")));
        EXPECT_EQ(ConnectUtils::currentPickUpPointConfig->mode, QStringLiteral("earlier"));
        EXPECT_FALSE(nativeCalls.contains(QStringLiteral("startConnect")));
    }
}

TEST_F(HomeLogicTest, SignOutDuringTheSequenceLeavesNothingRunning)
{
    // Delaying the configuration by 400 ms leaves time to sign out mid-sequence. The sequence must
    // then stop, drop the cached configuration and never start the core.
    injectFault(kConfig, 0, 400); // the configuration comes late
    logic->clickConnect();
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isConnecting(); }, 5000));
    GlobalState::instance().signState = SignState::signOut();
    drainEvents(800);
    EXPECT_TRUE(GlobalState::instance().isUnConnected());
    EXPECT_FALSE(nativeCalls.contains(QStringLiteral("startConnect")));
    EXPECT_FALSE(ConnectUtils::currentPickUpPointConfig.has_value());
    EXPECT_FALSE(logic->isSequenceRunning());
}

TEST_F(HomeLogicTest, CoreThatNeverAnswersIsGivenUpAfterTheTimeLimit)
{
    coreHangs = true;
    // With a 300 ms limit, the hanging startConnect is abandoned: closeConnect is sent and the
    // state returns to unconnected, and a later tap connects normally.
    logic->setTimeLimitForTesting(300);
    logic->clickConnect();
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isConnecting(); }, 5000));
    ASSERT_TRUE(spinUntil([] { return GlobalState::instance().isUnConnected(); }, 5000));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Connection failed")));
    EXPECT_TRUE(nativeCalls.contains(QStringLiteral("closeConnect")));
    EXPECT_FALSE(logic->isSequenceRunning()); // the next tap is heard again

    coreHangs = false;
    logic->clickConnect();
    EXPECT_TRUE(settle(ConnectState::connected()));
}

TEST_F(HomeLogicTest, SwitchingTypeConnectsOrReconfigures)
{
    // When disconnected, switchConnectType connects at once. When already connected, it only sends
    // updateConnect and adds no state.
    logic->switchConnectType(ConnectType::smart()); // disconnected: connects at once
    ASSERT_TRUE(settle(ConnectState::connected()));
    EXPECT_EQ(ConnectUtils::getConnectType(), ConnectType::smart());

    states.clear();
    logic->switchConnectType(QStringLiteral("smart")); // connected: the core rereads its file
    ASSERT_TRUE(spinUntil([&] { return nativeCalls.contains(QStringLiteral("updateConnect")); }, 5000));
    EXPECT_TRUE(settle(ConnectState::connected()));
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(HomeLogicTest, OtherVpnIsWarnedAboutAndTheConnectGoesOn)
{
    // With the utun interface listed, the warning is expected. The override is reset before
    // asserting, so a failure leaves it behind for no later test.
    NetworkUtils::setInterfaceNamesForTesting({QStringLiteral("en0"), QStringLiteral("utun4")});
    logic->clickConnect();
    const bool connected = settle(ConnectState::connected());
    NetworkUtils::setInterfaceNamesForTesting({});
    ASSERT_TRUE(connected);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Other vpns detected by the system may have an impact.")));
}

TEST_F(HomeLogicTest, PlatformWithoutAClientFailsCleanly)
{
    // PlatformKind::Other has no client. The regional check still runs once, then readyConnect
    // fails; the failure is logged and toasted, and the state ends unconnected.
    useVariant(PlatformKind::Other);
    logic->clickConnect();
    ASSERT_TRUE(spinUntil([&] { return !logic->isSequenceRunning() && requests(kRegional) == 1; }, 5000));
    drainEvents(50);
    EXPECT_TRUE(GlobalState::instance().isUnConnected());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Connection failed")));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("readyConnect failed")));
}
