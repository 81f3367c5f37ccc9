/*
 * Checks the paths PathConstant returns for the platform chosen with Platform::setCurrent. These
 * are the file names that differ per platform, the names all platforms share, the Windows layout
 * under a data directory beside the executable, and the Linux configuration directory taken from
 * XDG_CONFIG_HOME or from the home fallback. reset() clears the resolved directories and init() is
 * a task that resolves them again, so the layout tests call both before reading any path.
 */
#include "config/path_constant.h"
#include "platform/platform.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>

namespace {
class Paths : public TrevoTest {};
} // namespace

TEST_F(Paths, FileNamesFollowThePlatform)
{
    struct Case {
        PlatformKind kind;
        const char *configFile;
        const char *vpnLog;
    };
    // Only Windows keeps its log under logs/trevo.log, and only iOS and Android use netspeed.toml;
    // every other name is the same on all five platforms.
    const Case cases[] = {
        {PlatformKind::Windows, "config.yaml", "logs/trevo.log"}, {PlatformKind::MacOS, "config.yaml", "vpnLog.log"},
        {PlatformKind::IOS, "netspeed.toml", "vpnLog.log"},       {PlatformKind::Android, "netspeed.toml", "vpnLog.log"},
        {PlatformKind::Linux, "config.yaml", "vpnLog.log"},
    };
    const QString dir = configDir();
    for (const auto &c : cases) {
        Platform::setCurrent(c.kind);
        // setCurrent is called without a new init, so the file names follow the current platform
        // at read time while the directory stays the fixture's configDir().
        EXPECT_EQ(PathConstant::configFilePath(), dir + "/" + c.configFile);
        EXPECT_EQ(PathConstant::vpnLogFilePath(), dir + "/" + c.vpnLog);
        EXPECT_EQ(PathConstant::userInfoFilePath(), dir + "/userInfo.json");
        EXPECT_EQ(PathConstant::windowsSpFilePath(), dir + "/config_sp.json");
        EXPECT_EQ(PathConstant::norvaleIDFilePath(), dir + "/deviceID.txt");
        EXPECT_EQ(PathConstant::operationLogPath(), dir + "/operation.txt");
        EXPECT_EQ(PathConstant::iosTunnelMemoryLogPath(), dir + "/VPNMemoryLog");
    }
}

TEST_F(Paths, WindowsKeepsItsFilesBesideTheExecutable)
{
    Platform::setCurrent(PlatformKind::Windows);
    PathConstant::reset();
    waitFor(PathConstant::init());
    const QString assets = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + "/data";
    EXPECT_EQ(PathConstant::assetsDirPath(), assets);
    EXPECT_EQ(PathConstant::configDirPath(), assets + "/.config/trevo");
    EXPECT_EQ(PathConstant::vpnLogDirPath(), assets + "/.config/trevo/logs");
    EXPECT_EQ(PathConstant::dbFilePath(), assets + "/GeoIP2-Country.mmdb");
    EXPECT_EQ(PathConstant::dbDownloadFilePath(), assets + "/GeoIP2-Country_download.mmdb");
    EXPECT_EQ(PathConstant::rgeoipFilePath(), assets + "/rgeoip.dll");
    EXPECT_EQ(PathConstant::windowsExeFilePath(), assets + "/.config/trevo/trevo-core-windows-amd64.exe");

    // Switching to Linux without init shows the same effect: the assets directory reads empty and
    // the database moves into the configuration directory.
    Platform::setCurrent(PlatformKind::Linux);
    EXPECT_EQ(PathConstant::assetsDirPath(), QString());
    EXPECT_EQ(PathConstant::dbFilePath(), PathConstant::configDirPath() + "/GeoIP2-Country.mmdb");
}

TEST_F(Paths, LinuxUsesTheXdgConfigDirectoryOrTheHomeFallback)
{
    PathConstant::reset();
    // After reset the directory counts as not ready until init has finished.
    EXPECT_FALSE(PathConstant::configDirReady());
    waitFor(PathConstant::init());
    EXPECT_TRUE(PathConstant::configDirReady());
    EXPECT_EQ(PathConstant::configDirPath(), tempPath("xdg/trevo"));
    // init only works the path out; nothing on disk is created by it.
    EXPECT_FALSE(QDir(PathConstant::configDirPath()).exists()); // created on first write only

    // init runs again without reset and picks up the changed environment, falling back to
    // .config/trevo under the home directory.
    qunsetenv("XDG_CONFIG_HOME");
    waitFor(PathConstant::init());
    EXPECT_EQ(PathConstant::configDirPath(), tempPath("home/.config/trevo"));
}
