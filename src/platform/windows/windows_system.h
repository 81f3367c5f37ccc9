#pragma once
// The one narrow interface through which the Windows variant reaches the
// operating system. Which implementation serves it is decided by the build's
// operating system, never by falling back at run time: a Windows build uses
// the native Win32 implementation (platform/windows/win32/); other builds use
// the simulation (simulated_windows_system.h), so that the Windows variant's
// logic runs and is tested on this machine.

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

enum class RegistryHive { currentUser, localMachine };

class WindowsSystem {
public:
    virtual ~WindowsSystem() = default;

    static WindowsSystem &instance();
    static void setInstance(std::unique_ptr<WindowsSystem> system); // tests
    // The implementation this build uses.
    static std::unique_ptr<WindowsSystem> createForBuild();

    // Registry: string values; an empty value name is the key's default value.
    virtual bool setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                                   const QString &value) = 0;
    virtual std::optional<QString> registryString(RegistryHive hive, const QString &keyPath,
                                                  const QString &valueName) = 0;

    // WMI: the rows of a query, each a map from property name to value.
    virtual QList<QVariantMap> wmiQuery(const QString &query) = 0;

    // Full path of the running executable.
    virtual QString executablePath() = 0;

    // Name of the interface that carries the default route (the shipped
    // network library's get_default_interface); none when it fails.
    virtual std::optional<QString> defaultInterfaceName() = 0;
};
