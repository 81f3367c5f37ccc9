/*
 * Resolves the client's configuration directory and builds every file path from it. init() chooses
 * the directory by platform, awaiting the native bridge on macOS and iOS, and only then sets the
 * two globals and marks them ready. initWith() and reset() set or clear the same globals directly.
 * The getters concatenate on each call, so before a directory is set, paths under the
 * configuration directory begin with the separator. The assets directory exists only on Windows.
 */
#include "config/path_constant.h"

#include "platform/platform.h"
#include "platform/platform_native_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QString g_configDirPath;
bool g_configDirReady = false;

// The installation keeps its asset files in this folder beside the executable.
constexpr const char *kAssetsFolder = "data";

// An unset or empty XDG_CONFIG_HOME falls back to the home directory's .config folder, so with
// home /home/a the result is /home/a/.config plus the client's subfolder.
QString linuxConfigDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/trevo");
}
} // namespace

QString PathConstant::sep() { return QDir::separator(); }

Task<void> PathConstant::init()
{
    QString dir;
    // The Windows directory lies inside the assets folder, so it follows assetsDirPath() and its
    // test override.
    switch (Platform::current()) {
    case PlatformKind::Windows:
        dir = assetsDirPath() + sep() + ".config" + sep() + "trevo";
        break;
    case PlatformKind::Android:
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + sep() + "config" + sep() + "clash";
        break;
    case PlatformKind::MacOS:
    case PlatformKind::IOS:
        // Without a native bridge instance the directory stays empty but is still marked ready
        // below.
        if (auto *bridge = PlatformNativeUtils::instance())
            dir = co_await bridge->getConfigDirPath();
        break;
    case PlatformKind::Linux:
        dir = linuxConfigDir();
        break;
    case PlatformKind::Other:
        break;
    }
    // Both globals are set only after the switch, so configDirReady() stays false while the bridge
    // call is awaited.
    g_configDirPath = dir;
    g_configDirReady = true;
}

void PathConstant::initWith(const QString &configDir)
{
    g_configDirPath = configDir;
    g_configDirReady = true;
}

void PathConstant::reset()
{
    g_configDirPath.clear();
    g_configDirReady = false;
}

bool PathConstant::configDirReady() { return g_configDirReady; }

namespace {
QString g_assetsDirOverride;
}

void PathConstant::setAssetsDirForTesting(const QString &dir) { g_assetsDirOverride = dir; }

QString PathConstant::assetsDirPath()
{
    // Elsewhere this is empty, so rgeoipFilePath() and windowsExeFilePath() then begin with the
    // separator.
    if (!Platform::isWindows())
        return {};
    if (!g_assetsDirOverride.isEmpty())
        return g_assetsDirOverride;
    // Without an application object, applicationDirPath() cannot be asked, so the working
    // directory is used instead.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::toNativeSeparators(exeDir) + sep() + kAssetsFolder;
}

QString PathConstant::configDirPath() { return g_configDirPath; }

QString PathConstant::inConfigDir(const QString &name) { return configDirPath() + sep() + name; }

QString PathConstant::dataDir() { return Platform::isWindows() ? assetsDirPath() : configDirPath(); }

QString PathConstant::configFilePath()
{
    // Android and iOS read the TOML file, every other platform the YAML-named file.
    const bool toml = Platform::isAndroid() || Platform::isIOS();
    return inConfigDir(toml ? QStringLiteral("netspeed.toml") : QStringLiteral("config.yaml"));
}
QString PathConstant::userInfoFilePath() { return inConfigDir(QStringLiteral("userInfo.json")); }
QString PathConstant::windowsSpFilePath() { return inConfigDir(QStringLiteral("config_sp.json")); }
QString PathConstant::norvaleIDFilePath() { return inConfigDir(QStringLiteral("deviceID.txt")); }
QString PathConstant::operationLogPath() { return inConfigDir(QStringLiteral("operation.txt")); }
QString PathConstant::vpnLogFilePath()
{
    if (Platform::isWindows())
        return inConfigDir(QStringLiteral("logs") + sep() + QStringLiteral("trevo.log"));
    return inConfigDir(QStringLiteral("vpnLog.log"));
}
QString PathConstant::vpnLogDirPath()
{
    return Platform::isWindows() ? inConfigDir(QStringLiteral("logs")) : configDirPath();
}
QString PathConstant::iosTunnelMemoryLogPath() { return inConfigDir(QStringLiteral("VPNMemoryLog")); }

QString PathConstant::dbFilePath() { return dataDir() + sep() + QStringLiteral("GeoIP2-Country.mmdb"); }
QString PathConstant::dbDownloadFilePath() { return dataDir() + sep() + QStringLiteral("GeoIP2-Country_download.mmdb"); }

QString PathConstant::rgeoipFilePath() { return assetsDirPath() + sep() + QStringLiteral("rgeoip.dll"); }
QString PathConstant::windowsExeFilePath()
{
    return assetsDirPath() + sep() + ".config" + sep() + "trevo" + sep() + QStringLiteral("trevo-core-windows-amd64.exe");
}
