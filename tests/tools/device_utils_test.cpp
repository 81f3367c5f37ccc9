/*
 * Tests how DeviceUtils derives device facts on each platform. The fixture writes machine-id,
 * board-vendor and os-release files under a temporary root and points LinuxDeviceFacts at it. It
 * also clears DeviceUtils' cache and initialises the native utilities. Cases then change the
 * platform, the facts or the method-channel handler, and check identifiers, names and version
 * strings.
 */
#include "app_config.h"
#include "config/path_constant.h"
#include "platform/channel_utils.h"
#include "platform/linux_device_facts.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "support/test_support.h"
#include "tools/device_utils.h"
#include "tools/file_utils.h"

#include <QDir>

namespace {
class Device : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        // AppConfig is not among the services resetProcessState clears, so the build's record is
        // set again here.
        AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
        // Without this, a value kept by an earlier case would answer before this case's facts are
        // read.
        DeviceUtils::resetCacheForTesting();
        setFacts(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("Acme Boards"),
                 QStringLiteral("VERSION_ID=\"12\"\n"));
        PlatformNativeUtils::init();
    }
    void setFacts(const QString &machineId, const QString &vendor, const QString &osRelease)
    {
        const QString root = tempPath(QStringLiteral("facts"));
        // machine-id and board_vendor get a trailing newline that the expected values lack, so the
        // reader must trim it; os-release is written exactly as given.
        FileUtils::writeFile(machineId + "\n", root + "/etc/machine-id");
        FileUtils::writeFile(vendor + "\n", root + "/sys/class/dmi/id/board_vendor");
        FileUtils::writeFile(osRelease, root + "/etc/os-release");
        LinuxDeviceFacts::setRootForTesting(root);
    }
};
} // namespace

TEST_F(Device, IdentifierIsKeptAcrossRestartsAndRefetchedWhenTheFileIsEmpty)
{
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceId()), QStringLiteral("0123456789abcdef0123456789abcdef"));
    // The identifier is also written to the ID file.
    EXPECT_EQ(FileUtils::readFile(PathConstant::norvaleIDFilePath()), QStringLiteral("0123456789abcdef0123456789abcdef"));

    // The machine's answer changes (new hardware); the installation keeps its identifier.
    setFacts(QStringLiteral("ffffffffffffffffffffffffffffffff"), QStringLiteral("Acme"), QString());
    // The identifier already in the file wins over the changed machine-id.
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceId()), QStringLiteral("0123456789abcdef0123456789abcdef"));

    // An empty ID file counts as no identifier: the facts are asked again, and their new answer
    // replaces the file's content.
    FileUtils::writeFile(QString(), PathConstant::norvaleIDFilePath());
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceId()), QStringLiteral("ffffffffffffffffffffffffffffffff"));
    EXPECT_EQ(FileUtils::readFile(PathConstant::norvaleIDFilePath()), QStringLiteral("ffffffffffffffffffffffffffffffff"));
}

TEST_F(Device, WindowsVariantAsksWmiThroughTheSystemInterface)
{
    Platform::setCurrent(PlatformKind::Windows);
    PlatformNativeUtils::init();
    // The expected identifier has the fixture machine-id's 32 hex digits, uppercased and grouped
    // 8-4-4-4-12. The OS name is windows_ followed by VERSION_ID without its quotes.
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceId()), QStringLiteral("01234567-89AB-CDEF-0123-456789ABCDEF"));
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceBrand()), QStringLiteral("Acme Boards"));
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceName()), QStringLiteral("Acme Boards"));
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceOs()), QStringLiteral("windows_12"));
    // Client version is brand, "_", OS, then "/Trevo_" and the version name: "Acme Boards" + "_" +
    // "windows_12" + "/Trevo_" + versionName().
    EXPECT_EQ(waitFor(DeviceUtils::getClientVersion()),
              QStringLiteral("Acme Boards_windows_12/Trevo_") + DeviceUtils::versionName());
}

TEST_F(Device, TypeAndPlatformNamesFollowThePlatform)
{
    struct Case {
        PlatformKind kind;
        const char *platform;
        const char *type;
        bool pc;
        bool phone;
    };
    // Linux is neither PC nor phone, and its type is "unknown" though its platform name is
    // "linux".
    const Case cases[] = {
        {PlatformKind::Windows, "windows", "windows", true, false},
        {PlatformKind::MacOS, "macOS", "mac", true, false},
        {PlatformKind::IOS, "ios", "ios", false, true},
        {PlatformKind::Android, "android", "androidOfficial", false, true},
        {PlatformKind::Linux, "linux", "unknown", false, false},
    };
    for (const auto &c : cases) {
        // These four calls are synchronous and follow setCurrent at once, with no native init in
        // between.
        Platform::setCurrent(c.kind);
        EXPECT_EQ(DeviceUtils::getDevicePlatform(), QString::fromLatin1(c.platform));
        EXPECT_EQ(DeviceUtils::getDeviceType(), QString::fromLatin1(c.type));
        EXPECT_EQ(DeviceUtils::isPC(), c.pc);
        EXPECT_EQ(DeviceUtils::isPhone(), c.phone);
    }
}

TEST_F(Device, ClientVersionKeepsItsFirstValue)
{
    const QString first = waitFor(DeviceUtils::getClientVersion());
    EXPECT_EQ(first, QStringLiteral("Acme Boards_linux_12/Trevo_") + DeviceUtils::versionName());
    // Every fact changes, yet the second call returns the first string: the client version is
    // computed once and then kept.
    setFacts(QStringLiteral("x"), QStringLiteral("Other Vendor"), QStringLiteral("VERSION_ID=13\n"));
    EXPECT_EQ(waitFor(DeviceUtils::getClientVersion()), first);
}

TEST_F(Device, NativeVariantsAskTheMethodChannel)
{
    QStringList calls;
    // The handler records every method name asked for and answers unknown methods with an empty
    // QVariant.
    ChannelUtils::setNativeSide([&calls](QString method, QVariant) -> Task<QVariant> {
        calls << method;
        if (method == QLatin1String("getDeviceID"))
            co_return QStringLiteral("native-id");
        if (method == QLatin1String("getDeviceOs"))
            co_return QStringLiteral("14.2");
        if (method == QLatin1String("getConfigDirPath"))
            co_return QStringLiteral("/native/config");
        co_return QVariant();
    });
    Platform::setCurrent(PlatformKind::MacOS);
    PlatformNativeUtils::init();
    waitFor(PathConstant::init());
    EXPECT_EQ(PathConstant::configDirPath(), QStringLiteral("/native/config"));
    // Roots the paths back in the temporary folder, so the ID file is not written under
    // "/native/config".
    PathConstant::initWith(tempPath(QStringLiteral("mac")));
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceId()), QStringLiteral("native-id"));
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceOs()), QStringLiteral("macOS_14.2"));
    // The handler has no brand answer, yet the brand comes out as "Apple".
    EXPECT_EQ(waitFor(DeviceUtils::getDeviceBrand()), QStringLiteral("Apple"));
    EXPECT_TRUE(calls.contains(QStringLiteral("getConfigDirPath")));
    // Clears the handler so that no later call reaches the lambda, which captures the local calls
    // list by reference.
    ChannelUtils::setNativeSide({});
}
