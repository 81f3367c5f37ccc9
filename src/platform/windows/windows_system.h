#pragma once
// The one narrow interface through which the Windows variant reaches the
// operating system. The real implementation is plain Win32 and is compiled
// only for Windows; elsewhere a simulation stands in so that the Windows
// variant's logic runs and is tested on this machine.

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

    // Registry: string values; an empty value name is the key's default value.
    virtual bool setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                                   const QString &value) = 0;
    virtual std::optional<QString> registryString(RegistryHive hive, const QString &keyPath,
                                                  const QString &valueName) = 0;

    // WMI: the rows of a query, each a map from property name to value.
    virtual QList<QVariantMap> wmiQuery(const QString &query) = 0;

    // Full path of the running executable.
    virtual QString executablePath() = 0;
};

// Stand-in for non-Windows machines: a registry kept in a JSON file, WMI
// answers taken from this machine's own facts.
class SimulatedWindowsSystem : public WindowsSystem {
public:
    explicit SimulatedWindowsSystem(QString registryFile = {});

    bool setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                           const QString &value) override;
    std::optional<QString> registryString(RegistryHive hive, const QString &keyPath, const QString &valueName) override;
    QList<QVariantMap> wmiQuery(const QString &query) override;
    QString executablePath() override;

    QString registryFile() const { return m_registryFile; }

private:
    QString m_registryFile;
};
