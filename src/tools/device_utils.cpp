/*
 * Answers what the client reports about the device: platform names and build versions directly,
 * the rest through the native bridge when one exists, with "unknown" as the fallback. System
 * version, name, brand and client version sit in a process-wide cache whose empty fields mean not
 * asked yet, so an empty answer is asked for again on the next call. The device id is kept in a
 * file and read back on later calls. getClientVersion builds on getDeviceBrand and
 * getDevicePlatformVersion, which rest on the cached system version.
 */
#include "tools/device_utils.h"

#include "app_config.h"
#include "build_settings.h"
#include "config/path_constant.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "tools/file_utils.h"

namespace {
struct Cache {
    QString systemVersion;
    QString deviceName;
    QString deviceBrand;
    QString clientVersion;
};
Cache &cache()
{
    static Cache c;
    return c;
}

PlatformNativeUtils *bridge() { return PlatformNativeUtils::instance(); }
} // namespace

bool DeviceUtils::isPC() { return Platform::isWindows() || Platform::isMacOS(); }
bool DeviceUtils::isPhone() { return Platform::isAndroid() || Platform::isIOS(); }

QString DeviceUtils::getDevicePlatform()
{
    return Platform::isMacOS() ? QStringLiteral("macOS") : Platform::osName();
}

QString DeviceUtils::getDeviceType()
{
    switch (Platform::current()) {
    case PlatformKind::MacOS: return QStringLiteral("mac");
    case PlatformKind::IOS: return QStringLiteral("ios");
    case PlatformKind::Windows: return QStringLiteral("windows");
    // Checked in order: a non-product build reports "android" even when it is also official, and
    // an Android build that is neither reports "unknown".
    case PlatformKind::Android:
        if (AppConfig::isNotProduct())
            return QStringLiteral("android");
        if (AppConfig::isOfficial())
            return QStringLiteral("androidOfficial");
        return QStringLiteral("unknown");
    default: return QStringLiteral("unknown");
    }
}

Task<QString> DeviceUtils::getDeviceId()
{
    const QString path = PathConstant::norvaleIDFilePath();
    const QString stored = FileUtils::readFile(path);
    // A missing or empty file counts as no id, so the bridge is asked.
    if (!stored.isEmpty())
        co_return stored;
    QString fetched;
    // Without a bridge the id stays empty, and that empty text is what gets stored and returned.
    if (bridge())
        fetched = co_await bridge()->getDeviceID();
    try {
        FileUtils::writeFile(fetched, path);
    } catch (const std::exception &) {
        // Not kept this time; the next call asks again.
    }
    co_return fetched;
}

Task<QString> DeviceUtils::systemVersion()
{
    if (cache().systemVersion.isEmpty()) {
        // Only an unrecognised platform or a missing bridge gives "unknown"; Linux asks the bridge
        // too.
        if (Platform::current() == PlatformKind::Other || !bridge())
            cache().systemVersion = QStringLiteral("unknown");
        else
            cache().systemVersion = co_await bridge()->getSystemVersion();
    }
    co_return cache().systemVersion;
}

// For example "macOS" and "14.2" give "macOS_14.2".
Task<QString> DeviceUtils::getDeviceOs() { co_return getDevicePlatform() + QLatin1Char('_') + co_await systemVersion(); }

Task<QString> DeviceUtils::getDeviceName()
{
    if (cache().deviceName.isEmpty()) {
        QString name = QStringLiteral("unknown");
        if (bridge())
            name = co_await bridge()->getDeviceName();
        cache().deviceName = name;
    }
    co_return cache().deviceName;
}

Task<QString> DeviceUtils::getDeviceBrand()
{
    if (cache().deviceBrand.isEmpty()) {
        QString brand = QStringLiteral("unknown");
        if (bridge())
            brand = co_await bridge()->getDeviceBrand();
        cache().deviceBrand = brand;
    }
    co_return cache().deviceBrand;
}

Task<QString> DeviceUtils::getDevicePlatformVersion()
{
    switch (Platform::current()) {
    case PlatformKind::Android:
    case PlatformKind::IOS:
    case PlatformKind::MacOS:
    case PlatformKind::Windows: {
        const QString version = co_await systemVersion();
        // Only iOS turns "unknown" into empty text; the other platforms pass it on.
        co_return version == QLatin1String("unknown") && Platform::isIOS() ? QString() : version;
    }
    case PlatformKind::Linux:
        // Our Linux desktops report their release like the other desktops do.
        co_return co_await systemVersion();
    default:
        co_return QString();
    }
}

Task<QString> DeviceUtils::getClientVersion()
{
    if (cache().clientVersion.isEmpty()) {
        const QString brand = co_await getDeviceBrand();
        const QString version = co_await getDevicePlatformVersion();
        // Built once: brand "X", platform "macOS", version "14.2", app name "App" and version name
        // "1.2.3" give "X_macOS_14.2/App_1.2.3".
        cache().clientVersion = brand + QLatin1Char('_') + getDevicePlatform() + QLatin1Char('_') + version +
                                QLatin1Char('/') + AppConfig::instance().environment().appName + QLatin1Char('_') +
                                versionName();
    }
    co_return cache().clientVersion;
}

Task<bool> DeviceUtils::isIos15()
{
    const QString version = co_await systemVersion();
    // Only the major number before the first dot counts, on any platform: "15.4" gives 15 and
    // true, "unknown" gives 0 and false.
    co_return version.section(QLatin1Char('.'), 0, 0).toInt() >= 15;
}

Task<bool> DeviceUtils::isIosOnMac()
{
    if (!Platform::isIOS())
        co_return false;
    const QVariant answer = co_await ChannelUtils::invokeMethod(QStringLiteral("isiOSAppOnMac"));
    // A missing or invalid answer from the channel counts as false.
    co_return answer.isValid() && answer.toBool();
}

QString DeviceUtils::versionName() { return QString::fromLatin1(build_settings::versionName); }
int DeviceUtils::versionCode() { return build_settings::buildNumber; }

// Clears every cached answer; the device id file is left alone.
void DeviceUtils::resetCacheForTesting() { cache() = Cache{}; }
