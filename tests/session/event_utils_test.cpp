/*
 * Checks that EventUtils sends each analytics event with the expected name and fields. SetUp
 * installs a RecordingAnalytics recorder, and each test then reads what it captured after awaiting
 * the call. Before every test the fixture fixes the build environment and initialises the native
 * utilities, so each test starts with an empty recorder. last() reads the fields of the most
 * recent event.
 */
#include "app_config.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "support/recording_analytics.h"
#include "support/test_support.h"
#include "tools/device_utils.h"
#include "session/event_utils.h"
#include "session/user_utils.h"

#include <QRegularExpression>

namespace {
class Events : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
        PlatformNativeUtils::init();
        // The recorder is installed after the environment and native utilities are ready, so every
        // event a test triggers lands in recorder->events.
        recorder = RecordingAnalytics::install();
    }
    // Returns an empty map when nothing was recorded, so calling last() is never reached on an
    // empty list and a missing event shows up as mismatched values.
    QVariantMap last() const { return recorder->events.isEmpty() ? QVariantMap{} : recorder->events.last().second; }
    RecordingAnalytics *recorder = nullptr;
};
// Accepts a four-digit year, month and day, then a time with a three-digit fraction, optionally
// followed by three more digits.
const QRegularExpression kTimestamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?$)"));
} // namespace

TEST_F(Events, UserEventsCarryUnknownWhenNobodyIsSignedIn)
{
    waitFor(EventUtils::setSignUpEvent());
    ASSERT_EQ(recorder->names(), QStringList{QStringLiteral("user_register")});
    // With no signed-in user, both email and deviceCode fall back to the text unknown.
    EXPECT_EQ(last().value("email"), QStringLiteral("unknown"));
    EXPECT_EQ(last().value("deviceCode"), QStringLiteral("unknown"));
    EXPECT_TRUE(kTimestamp.match(last().value("timestamp").toString()).hasMatch());

    UserInfoResponseData user;
    user.email = QStringLiteral("a@b.co");
    user.uuid = QStringLiteral("u-1");
    // Once the user module holds this user, the next event takes email from its email and
    // deviceCode from its uuid.
    UserUtils::userModule() = user;
    waitFor(EventUtils::setSignInEvent());
    EXPECT_EQ(last().value("email"), QStringLiteral("a@b.co"));
    EXPECT_EQ(last().value("deviceCode"), QStringLiteral("u-1"));
    // Only the linux_ prefix is checked; the rest of the value is not pinned.
    EXPECT_TRUE(last().value("deviceOs").toString().startsWith(QStringLiteral("linux_")));
}

TEST_F(Events, AccelerationEventsAlwaysSaySmart)
{
    waitFor(EventUtils::setStopAccelerateEvent());
    waitFor(EventUtils::setStartAccelerateEvent());
    EXPECT_EQ(recorder->names(), (QStringList{QStringLiteral("stop_accelerate"), QStringLiteral("start_accelerate")}));
    for (const auto &event : recorder->events) {
        EXPECT_EQ(event.second.value("mode"), QStringLiteral("smart"));
        EXPECT_EQ(event.second.value("success"), true);
    }
}

TEST_F(Events, DeviceAndNetworkErrorEventsCarryTheirFacts)
{
    waitFor(EventUtils::setDeviceInfoEvent(QStringLiteral("1.2.3.4"), QStringLiteral("JP")));
    EXPECT_EQ(last().value("app_version"), DeviceUtils::versionName());
    EXPECT_EQ(last().value("sys_version"), waitFor(DeviceUtils::getClientVersion()));
    EXPECT_EQ(last().value("ip"), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(last().value("country_code"), QStringLiteral("JP"));
    const QStringList kinds{"wifi", "mobile", "ethernet", "vpn", "bluetooth", "other", "none"};
    EXPECT_TRUE(kinds.contains(last().value("network").toString()));

    waitFor(EventUtils::setNetworkErrorEvent(QStringLiteral("https://x/y"), QStringLiteral("null"), QStringLiteral("Network error")));
    EXPECT_EQ(recorder->names().last(), QStringLiteral("network_error"));
    EXPECT_EQ(last().value("url"), QStringLiteral("https://x/y"));
    EXPECT_EQ(last().value("parameters"), QStringLiteral("null"));
    EXPECT_EQ(last().value("response"), QStringLiteral("Network error"));
    EXPECT_TRUE(kinds.contains(last().value("network_environment").toString()));
}

TEST_F(Events, WindowsSendsNothing)
{
    Platform::setCurrent(PlatformKind::Windows);
    waitFor(EventUtils::setStartAccelerateEvent());
    // Once the platform is Windows, neither the awaited event nor the direct setTestEvent call may
    // record anything.
    EventUtils::setTestEvent({{"getDefaultInterface", QStringLiteral("获取网卡名称失败")}});
    EXPECT_TRUE(recorder->events.isEmpty());
}
