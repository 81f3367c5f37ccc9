// The platform clients and the reports native code sends over the channel.

#include "global/global_state.h"
#include "platform/channel_utils.h"
#include "platform/client/client_manager.h"
#include "platform/device_info.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "support/test_support.h"
#include "tools/dialog_utils.h"
#include "tools/network_utils.h"

#include <QVariantMap>

namespace {
// Fixture for the platform client tests; its TearDown runs before the base class's TearDown and
// removes any native-side handler that a test installed.
class PlatformClientTest : public TrevoTest {
protected:
    void TearDown() override
    {
        // Passing an empty handler drops the test's lambda. The lambdas in these tests capture
        // locals such as `calls` by reference, so a handler left in place would refer to a list
        // that was destroyed when the test returned.
        ChannelUtils::setNativeSide({});
        TrevoTest::TearDown();
    }
};
} // namespace

TEST_F(PlatformClientTest, EachPlatformGetsItsClientAndItsOtherVpnTest)
{
    // Each row gives an interface name and says whether the client for that platform counts it
    // among its other-VPN names.
    struct Case {
        PlatformKind platform;
        QString interfaceName;
        bool otherVpn;
    };
    const Case cases[] = {
        {PlatformKind::MacOS, QStringLiteral("utun3"), true}, // "tun" inside a system name counts
        {PlatformKind::MacOS, QStringLiteral("en0"), false},
        {PlatformKind::MacOS, QStringLiteral("TUN0"), false}, // case-sensitive
        {PlatformKind::Windows, QStringLiteral("Wintun Userspace Tunnel"), true},
        {PlatformKind::Windows, QStringLiteral("Ethernet"), false},
        {PlatformKind::Android, QStringLiteral("pptp0"), true},
        {PlatformKind::IOS, QStringLiteral("ppp0"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interfaceName.toStdString());
        Platform::setCurrent(c.platform);
        // ClientManager::init runs after every Platform::setCurrent so that
        // ClientManager::client() belongs to the platform just set. "lo" is checked alongside each
        // name, so the false rows also prove that "lo" never matches on macOS or Windows. For
        // example, {"lo", "Ethernet"} on Windows must give false.
        ClientManager::init();
        EXPECT_EQ(NetworkUtils::containsAny({QStringLiteral("lo"), c.interfaceName}, ClientManager::client().getOtherVpnList()),
                  c.otherVpn);
    }

    Platform::setCurrent(PlatformKind::Other); // no client there
    // PlatformKind::Other still gives init a client to return, but both queries throw
    // ClientUnimplemented. The interface-name query is wrapped in waitFor, so a throw from either
    // the call or the awaited task satisfies the check.
    ClientManager::init();
    EXPECT_THROW(ClientManager::client().getOtherVpnList(), ClientUnimplemented);
    EXPECT_THROW(waitFor(ClientManager::client().getDefaultInterfaceName()), ClientUnimplemented);
}

TEST_F(PlatformClientTest, MacDefaultInterfaceComesFromNativeCode)
{
    Platform::setCurrent(PlatformKind::MacOS);
    ClientManager::init();
    QStringList calls;
    // The handler records every method name it receives and answers with a map whose "interface"
    // entry is what getDefaultInterfaceName is expected to return.
    ChannelUtils::setNativeSide([&calls](QString method, QVariant) -> Task<QVariant> {
        calls << method;
        co_return QVariantMap{{QStringLiteral("interface"), QStringLiteral("en0")}};
    });
    EXPECT_EQ(waitFor(ClientManager::client().getDefaultInterfaceName()), QStringLiteral("en0"));
    // The list holds exactly one name, so the macOS client makes a single native call and no
    // others.
    EXPECT_EQ(calls, QStringList{QStringLiteral("getNetworkInterface")});
}

TEST_F(PlatformClientTest, VpnStatusReportsMoveTheConnectionState)
{
    ChannelUtils::init();
    GlobalState &state = GlobalState::instance();
    struct Case {
        ConnectState before;
        QVariant status;
        ConnectState after;
        bool accepted;
    };
    // Traced rows: 2 while connecting moves to connected, and 0 while connecting drops to
    // unConnected. 0 during reloadConnect leaves the state unchanged. 1 and 4 while connected are
    // accepted but change nothing. The string "2" is refused and leaves connecting as it was.
    const Case cases[] = {
        {ConnectState::connecting(), 2, ConnectState::connected(), true},
        {ConnectState::connecting(), 0, ConnectState::unConnected(), true},
        {ConnectState::reloadConnect(), 0, ConnectState::reloadConnect(), true}, // a restart is under way
        {ConnectState::connected(), 1, ConnectState::connected(), true},          // only logged
        {ConnectState::connected(), 4, ConnectState::connected(), true},
        {ConnectState::connecting(), QStringLiteral("2"), ConnectState::connecting(), false}, // not an integer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.toString().toStdString());
        // The starting state is set from each row, because earlier rows have changed the shared
        // global state.
        state.connectState = c.before;
        EXPECT_EQ(ChannelUtils::handleNativeCall(QStringLiteral("updateVPNStatus"), c.status), c.accepted);
        EXPECT_EQ(state.connectState(), c.after);
    }
    // Status 4 only writes a log line, and that line carries the number 4.
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("收到连接状态更新的信息：4")));
    // An unknown method gives false, which tells the caller that nothing handled it.
    EXPECT_FALSE(ChannelUtils::handleNativeCall(QStringLiteral("somethingElse"), {}));
}

TEST_F(PlatformClientTest, OfflineReportWarnsAndSignsOut)
{
    ChannelUtils::init();
    GlobalState &state = GlobalState::instance();
    // The global state is reset and then marked signed in; this is the state in which the offline
    // report is expected to sign the user out.
    state.init();
    state.signState = SignState::signIn();
    EXPECT_TRUE(ChannelUtils::handleNativeCall(QStringLiteral("websocketOffline"), {}));
    EXPECT_TRUE(state.isOffline());
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 1); // the "offline" warning
}

// Each notification reaches native code only on the platforms that expect it.
TEST_F(PlatformClientTest, NativeNotificationsGoOnlyWhereTheyAreExpected)
{
    QStringList calls;
    ChannelUtils::setNativeSide([&calls](QString method, QVariant) -> Task<QVariant> {
        calls << method;
        // Only getConnectResult gets a real value (true), so the optional result has a value only
        // when native code was actually asked.
        co_return method == QLatin1String("getConnectResult") ? QVariant(true) : QVariant();
    });
    struct Case {
        PlatformKind platform;
        QStringList expected;
    };
    // Each row lists the methods that must reach native code, in call order. The comparison is
    // exact, so any extra call or any change in order fails.
    const Case cases[] = {
        {PlatformKind::Android, {"getConnectResult", "setWebSocketUrl", "backDeskTop"}},
        {PlatformKind::IOS, {"getConnectResult", "afterSignInSuccess", "setWebSocketUrl", "clientChannelOnReady"}},
        {PlatformKind::MacOS, {"clientChannelOnReady"}},
        {PlatformKind::Windows, {}},
        {PlatformKind::Linux, {}},
    };
    for (const Case &c : cases) {
        calls.clear();
        Platform::setCurrent(c.platform);
        // All five calls are made on every platform. The calls a platform does not expect must not
        // reach the handler, and getConnectResult then returns an empty optional.
        const std::optional<bool> running = waitFor(PlatformNativeUtils::getConnectResult());
        waitFor(PlatformNativeUtils::afterSignInSuccess());
        waitFor(PlatformNativeUtils::setWebSocketUrl(QStringLiteral("wss://api.example/websocket/ws")));
        waitFor(PlatformNativeUtils::backDeskTop());
        waitFor(PlatformNativeUtils::clientChannelOnReady());
        EXPECT_EQ(calls, c.expected) << Platform::osName().toStdString();
        // The result has a value exactly when getConnectResult is among the calls that went to
        // native code.
        EXPECT_EQ(running.has_value(), c.expected.contains(QStringLiteral("getConnectResult")));
    }
}

// Which source answers each device question, per platform.
TEST_F(PlatformClientTest, DeviceFactsComeFromTheSourceEachPlatformUses)
{
    DeviceInfo device;
    device.hardwareModel = QStringLiteral("Macmini9,1");
    device.userAssignedName = QStringLiteral("Ana's iPhone");
    device.brand = QStringLiteral("samsung");
    device.systemVersion = QStringLiteral("16.2");
    device.osRelease = QStringLiteral("14");
    // DeviceInfo::setForTesting forces the facts the bridge reads; they are cleared again at the
    // end of the test.
    DeviceInfo::setForTesting(device);
    // Every native answer is "native:" followed by the method name, so each expected value shows
    // whether it came from native code or from DeviceInfo.
    ChannelUtils::setNativeSide([](QString method, QVariant) -> Task<QVariant> { co_return QStringLiteral("native:") + method; });

    struct Case {
        PlatformKind platform;
        QString name, brand, version;
    };
    // On macOS the name is a readable model looked up from hardwareModel, the brand is fixed, and
    // the version comes from the native getDeviceOs. On iOS the name is native, the brand is the
    // user-assigned name and the version is systemVersion. On Android both the name and the brand
    // are `brand`, and the version is osRelease.
    const Case cases[] = {
        {PlatformKind::MacOS, QStringLiteral("Mac Mini M1 2020"), QStringLiteral("Apple"), QStringLiteral("native:getDeviceOs")},
        {PlatformKind::IOS, QStringLiteral("native:getDeviceName"), QStringLiteral("Ana's iPhone"), QStringLiteral("16.2")},
        {PlatformKind::Android, QStringLiteral("samsung"), QStringLiteral("samsung"), QStringLiteral("14")},
    };
    for (const Case &c : cases) {
        Platform::setCurrent(c.platform);
        // init runs again after each platform change so that instance() answers for that platform.
        // The device ID comes from native code on all three platforms.
        PlatformNativeUtils::init();
        PlatformNativeUtils *bridge = PlatformNativeUtils::instance();
        SCOPED_TRACE(Platform::osName().toStdString());
        EXPECT_EQ(waitFor(bridge->getDeviceID()), QStringLiteral("native:getDeviceID"));
        EXPECT_EQ(waitFor(bridge->getDeviceName()), c.name);
        EXPECT_EQ(waitFor(bridge->getDeviceBrand()), c.brand);
        EXPECT_EQ(waitFor(bridge->getSystemVersion()), c.version);
    }

    device.hardwareModel = QStringLiteral("Mac99,9"); // not in the table
    DeviceInfo::setForTesting(device);
    Platform::setCurrent(PlatformKind::MacOS);
    PlatformNativeUtils::init();
    // A hardware model with no entry gives the name "unknown".
    EXPECT_EQ(waitFor(PlatformNativeUtils::instance()->getDeviceName()), QStringLiteral("unknown"));
    // Clearing the forced facts keeps them from reaching later tests.
    DeviceInfo::setForTesting(std::nullopt);
}
