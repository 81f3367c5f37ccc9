/*
 * Holds the single platform bridge and implements its device-fact getters per platform as
 * coroutines. init stores the subclass for Platform::current() in a static slot, which instance()
 * and tests read; for Other the slot stays empty and instance() returns null. The Windows getters
 * ask WMI on a worker thread. The Apple and Android getters ask the native side over ChannelUtils
 * or read DeviceInfo, and the Linux getters read LinuxDeviceFacts. The notification methods at the
 * end call the channel only on the platforms each one names and do nothing elsewhere.
 */
#include "platform/platform_native_utils.h"

#include "common/thread_utils.h"
#include "platform/channel_utils.h"
#include "platform/device_info.h"
#include "platform/mac_models.h"
#include "platform/linux_device_facts.h"
#include "platform/platform.h"
#include "platform/windows/windows_system.h"

namespace {
std::unique_ptr<PlatformNativeUtils> &slot()
{
    static std::unique_ptr<PlatformNativeUtils> bridge;
    return bridge;
}

QString orUnknown(const QString &text) { return text.isEmpty() ? QStringLiteral("unknown") : text; }

// One fact by WMI, off the UI thread: the value of the last object returned,
// "" when none came back or WMI failed (the caller shows "unknown").
Task<QString> wmiValue(QString query, QString property)
{
    // Captures query and property by value, so the worker holds its own copies.
    auto lookup = [query, property]() -> QString {
        try {
            const auto rows = WindowsSystem::instance().wmiQuery(query, {property});
            // When several objects come back, the last one's property is used; an empty result
            // gives "".
            return rows.isEmpty() ? QString() : rows.last().value(property).toString();
        } catch (const std::exception &) {
            return {};
        }
    };
    co_return co_await ThreadUtils::run(std::move(lookup));
}

Task<QString> channelText(QString method)
{
    const QVariant answer = co_await ChannelUtils::invokeMethod(method);
    // A null answer becomes "" explicitly; any other answer gives its string form.
    co_return answer.isNull() ? QString() : answer.toString();
}
} // namespace

void PlatformNativeUtils::init()
{
    switch (Platform::current()) {
    case PlatformKind::Windows:
        slot() = std::make_unique<WindowsNativeUtils>();
        break;
    case PlatformKind::MacOS:
        slot() = std::make_unique<MacOsNativeUtils>();
        break;
    case PlatformKind::IOS:
        slot() = std::make_unique<IOSNativeUtils>();
        break;
    case PlatformKind::Android:
        slot() = std::make_unique<AndroidNativeUtils>();
        break;
    case PlatformKind::Linux:
        slot() = std::make_unique<LinuxNativeUtils>();
        break;
    case PlatformKind::Other:
        // No bridge for Other, so callers of instance() must handle null.
        slot().reset();
        break;
    }
}

PlatformNativeUtils *PlatformNativeUtils::instance() { return slot().get(); }

void PlatformNativeUtils::setInstanceForTesting(std::unique_ptr<PlatformNativeUtils> bridge) { slot() = std::move(bridge); }

Task<QString> MacOsNativeUtils::getDeviceID() { co_return co_await channelText(QStringLiteral("getDeviceID")); }
// The name comes from the model table, with no channel call; a model not in the table shows as
// "unknown".
Task<QString> MacOsNativeUtils::getDeviceName() { co_return orUnknown(MacModels::nameOf(DeviceInfo::current().hardwareModel)); }
Task<QString> MacOsNativeUtils::getDeviceBrand() { co_return QStringLiteral("Apple"); }
Task<QString> MacOsNativeUtils::getSystemVersion() { co_return orUnknown(co_await channelText(QStringLiteral("getDeviceOs"))); }
Task<QString> MacOsNativeUtils::getConfigDirPath() { co_return co_await channelText(QStringLiteral("getConfigDirPath")); }

Task<QString> IOSNativeUtils::getDeviceID() { co_return co_await channelText(QStringLiteral("getDeviceID")); }
Task<QString> IOSNativeUtils::getDeviceName() { co_return orUnknown(co_await channelText(QStringLiteral("getDeviceName"))); }
// On iOS the brand is the device's user-assigned name.
Task<QString> IOSNativeUtils::getDeviceBrand() { co_return orUnknown(DeviceInfo::current().userAssignedName); }
Task<QString> IOSNativeUtils::getSystemVersion() { co_return orUnknown(DeviceInfo::current().systemVersion); }
Task<QString> IOSNativeUtils::getConfigDirPath() { co_return co_await channelText(QStringLiteral("getConfigDirPath")); }

Task<QString> AndroidNativeUtils::getDeviceID() { co_return co_await channelText(QStringLiteral("getDeviceID")); }
// Android, Windows and Linux all report the brand as the device name.
Task<QString> AndroidNativeUtils::getDeviceName() { co_return co_await getDeviceBrand(); }
Task<QString> AndroidNativeUtils::getDeviceBrand() { co_return orUnknown(DeviceInfo::current().brand); }
Task<QString> AndroidNativeUtils::getSystemVersion() { co_return orUnknown(DeviceInfo::current().osRelease); }

Task<QString> WindowsNativeUtils::getDeviceID()
{
    // Not passed through orUnknown, so a failed query gives an empty ID.
    co_return co_await wmiValue(QStringLiteral("select * from Win32_ComputerSystemProduct"), QStringLiteral("UUID"));
}
Task<QString> WindowsNativeUtils::getDeviceBrand()
{
    co_return orUnknown(co_await wmiValue(QStringLiteral("SELECT * FROM Win32_BaseBoard"), QStringLiteral("Manufacturer")));
}
Task<QString> WindowsNativeUtils::getDeviceName() { co_return co_await getDeviceBrand(); }
Task<QString> WindowsNativeUtils::getSystemVersion()
{
    co_return orUnknown(co_await wmiValue(QStringLiteral("select * from Win32_OperatingSystem"), QStringLiteral("Version")));
}

// An empty machine id is returned as it is, not replaced by "unknown".
Task<QString> LinuxNativeUtils::getDeviceID() { co_return LinuxDeviceFacts::machineId(); }
Task<QString> LinuxNativeUtils::getDeviceBrand() { co_return orUnknown(LinuxDeviceFacts::boardVendor()); }
Task<QString> LinuxNativeUtils::getDeviceName() { co_return co_await getDeviceBrand(); }
Task<QString> LinuxNativeUtils::getSystemVersion() { co_return orUnknown(LinuxDeviceFacts::osVersion()); }

namespace {
// A notification whose answer is not used. A failure reaches the caller (a
// detached caller's failure is written to the operation log).
Task<void> notifyNative(QString method, QVariant argument = {})
{
    // Awaited so that a channel failure reaches the caller; the answer itself is dropped.
    const QVariant ignored = co_await ChannelUtils::invokeMethod(method, argument);
    (void)ignored;
}
} // namespace

Task<std::optional<bool>> PlatformNativeUtils::getConnectResult()
{
    // Only Android and iOS ask the channel; elsewhere no value comes back without a call.
    if (!Platform::isAndroid() && !Platform::isIOS())
        co_return std::nullopt;
    const QVariant answer = co_await ChannelUtils::invokeMethod(QStringLiteral("getConnectResult"));
    // Any answer that is not a bool, null included, counts as no result.
    if (answer.typeId() == QMetaType::Bool)
        co_return answer.toBool();
    co_return std::nullopt;
}

Task<void> PlatformNativeUtils::afterSignInSuccess()
{
    // Only iOS is told about a successful sign-in; other platforms return at once.
    if (Platform::isIOS())
        co_await notifyNative(QStringLiteral("afterSignInSuccess"));
}

Task<void> PlatformNativeUtils::setWebSocketUrl(QString url)
{
    // The URL is forwarded only on Android and iOS.
    if (Platform::isAndroid() || Platform::isIOS())
        co_await notifyNative(QStringLiteral("setWebSocketUrl"), url);
}

Task<void> PlatformNativeUtils::backDeskTop()
{
    if (Platform::isAndroid())
        co_await notifyNative(QStringLiteral("backDeskTop"));
}

Task<void> PlatformNativeUtils::clientChannelOnReady()
{
    if (Platform::isMacOS() || Platform::isIOS())
        co_await notifyNative(QStringLiteral("clientChannelOnReady"));
}
