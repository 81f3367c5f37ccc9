/*
 * Builds a DeviceInfo from Qt's system queries, plus the sysctl hardware model on Apple systems.
 * If a test has stored a replacement in the function-local static, current() returns that instead,
 * unchanged.
 */
#include "platform/device_info.h"

#include <QSysInfo>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#endif

namespace {
std::optional<DeviceInfo> &overridden()
{
    static std::optional<DeviceInfo> info;
    return info;
}

QString readHardwareModel()
{
#if defined(__APPLE__)
    char model[256] = {};
    // One byte is held back so the zero-filled buffer stays terminated even when sysctl fills the
    // rest; elsewhere, or on failure, the model is empty.
    size_t size = sizeof(model) - 1;
    if (sysctlbyname("hw.model", model, &size, nullptr, 0) == 0)
        return QString::fromLatin1(model);
#endif
    return {};
}
} // namespace

DeviceInfo DeviceInfo::current()
{
    if (overridden())
        return *overridden();
    DeviceInfo info;
    info.hardwareModel = readHardwareModel();
    info.userAssignedName = QSysInfo::machineHostName();
    info.brand = QString(); // only phones report a maker
    info.systemVersion = QSysInfo::productVersion();
    info.osRelease = QSysInfo::kernelVersion();
    return info;
}

void DeviceInfo::setForTesting(std::optional<DeviceInfo> info) { overridden() = std::move(info); }
