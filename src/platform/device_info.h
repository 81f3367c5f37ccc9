#pragma once
#include <QString>
#include <optional>

// What the operating system itself tells about the device (not native code
// over the channel): the hardware model identifier (Macs), the name the user
// gave the device, the maker, and the system's version texts.
struct DeviceInfo {
    QString hardwareModel;
    QString userAssignedName;
    QString brand;
    QString systemVersion;
    QString osRelease;

    // This device, as the running system reports it.
    static DeviceInfo current();
    // Tests: answers of another device (none: this one again).
    static void setForTesting(std::optional<DeviceInfo> info);
};
