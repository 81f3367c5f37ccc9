#pragma once
// The platform bridge: one object per platform variant behind one list of
// operations, chosen at start by init().

#include "common/task.h"

#include <QString>
#include <optional>
#include <memory>

class PlatformNativeUtils {
public:
    virtual ~PlatformNativeUtils() = default;

    // Chooses the bridge of the running platform (none on "other").
    static void init();
    static PlatformNativeUtils *instance();
    static void setInstanceForTesting(std::unique_ptr<PlatformNativeUtils> bridge);

    // Channel calls of the platforms that have native code; each is made only
    // where the platform expects it (elsewhere nothing happens). Failures
    // reach the caller.
    // Android, iOS: whether native code runs a connection (none when unknown).
    static Task<std::optional<bool>> getConnectResult();
    static Task<void> afterSignInSuccess();    // iOS
    static Task<void> setWebSocketUrl(QString url); // Android, iOS
    static Task<void> backDeskTop();           // Android
    static Task<void> clientChannelOnReady();  // macOS, iOS

    virtual Task<QString> getDeviceID() = 0;
    // Absent answers come back as "unknown".
    virtual Task<QString> getDeviceName() = 0;
    virtual Task<QString> getDeviceBrand() = 0;
    virtual Task<QString> getSystemVersion() = 0;
    virtual Task<QString> getConfigDirPath() { co_return QString(); }
};

// macOS: identity and system version from native code, the name from the
// Mac model table, the maker always "Apple".
class MacOsNativeUtils : public PlatformNativeUtils {
public:
    Task<QString> getDeviceID() override;
    Task<QString> getDeviceName() override;
    Task<QString> getDeviceBrand() override;
    Task<QString> getSystemVersion() override;
    Task<QString> getConfigDirPath() override;
};

// iOS: identity and name from native code, the user-assigned device name as
// the "brand", the system version from the device information.
class IOSNativeUtils : public PlatformNativeUtils {
public:
    Task<QString> getDeviceID() override;
    Task<QString> getDeviceName() override;
    Task<QString> getDeviceBrand() override;
    Task<QString> getSystemVersion() override;
    Task<QString> getConfigDirPath() override;
};

// Android: identity from native code, maker and release from the device information.
class AndroidNativeUtils : public PlatformNativeUtils {
public:
    Task<QString> getDeviceID() override;
    Task<QString> getDeviceName() override;
    Task<QString> getDeviceBrand() override;
    Task<QString> getSystemVersion() override;
};

// Windows: facts from WMI through the Windows system interface.
class WindowsNativeUtils : public PlatformNativeUtils {
public:
    Task<QString> getDeviceID() override;
    Task<QString> getDeviceName() override;
    Task<QString> getDeviceBrand() override;
    Task<QString> getSystemVersion() override;
};

// Linux desktops: /etc/machine-id, DMI and /etc/os-release.
class LinuxNativeUtils : public PlatformNativeUtils {
public:
    Task<QString> getDeviceID() override;
    Task<QString> getDeviceName() override;
    Task<QString> getDeviceBrand() override;
    Task<QString> getSystemVersion() override;
};
