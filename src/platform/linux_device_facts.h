#pragma once
#include <QString>

// Device facts of a Linux machine; each is "" when the system does not tell.
namespace LinuxDeviceFacts {
QString machineId();     // /etc/machine-id (or the D-Bus copy)
QString machineUuid();   // the machine-id in the UUID form WMI gives (8-4-4-4-12, upper case)
QString boardVendor();   // DMI board vendor, else system vendor
QString osVersion();     // VERSION_ID of /etc/os-release, else the kernel release
// Root of the files read above; tests point it at a fixture tree.
void setRootForTesting(const QString &root);
} // namespace LinuxDeviceFacts
