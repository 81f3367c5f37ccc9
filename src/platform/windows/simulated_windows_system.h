#pragma once
#include "platform/windows/windows_system.h"

// Stand-in for non-Windows builds: a registry kept in a JSON file, WMI
// answers taken from this machine's own facts.
class SimulatedWindowsSystem : public WindowsSystem {
public:
    explicit SimulatedWindowsSystem(QString registryFile = {});

    bool setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                           const QString &value) override;
    std::optional<QString> registryString(RegistryHive hive, const QString &keyPath, const QString &valueName) override;
    QList<QVariantMap> wmiQuery(const QString &query) override;
    QString executablePath() override;
    // This machine's default-route interface (from /proc/net/route).
    std::optional<QString> defaultInterfaceName() override;

    QString registryFile() const { return m_registryFile; }

private:
    QString m_registryFile;
};
