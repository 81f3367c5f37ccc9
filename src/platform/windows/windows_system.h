#pragma once
// The client's adapter to the Windows system layer (win32/win32_api.h): Qt
// types in, Qt types out, nothing else. Which implementation serves the
// layer is decided by the build's operating system, never by falling back at
// run time: a Windows build uses the Win32 one, other builds the simulation,
// so that the Windows variant's logic runs and is tested on this machine.
//
// Calls may block (WMI, waiting on a process): the client makes the slow ones
// through ThreadUtils::run, never on the UI thread. Every call is safe from
// any thread once the instance exists.

#include "platform/windows/win32/win32_api.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

enum class RegistryHive { currentUser, localMachine };

class WindowsSystem {
public:
    explicit WindowsSystem(std::unique_ptr<win32::Api> api);

    static WindowsSystem &instance();
    static void setInstance(std::unique_ptr<WindowsSystem> system); // tests
    // The adapter over this build's implementation.
    static std::unique_ptr<WindowsSystem> createForBuild();

    win32::Api &api() { return *m_api; }

    // Registry (typed values).
    bool setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName, const QString &value);
    bool setRegistryNumber(RegistryHive hive, const QString &keyPath, const QString &valueName, quint32 value);
    std::optional<QString> registryString(RegistryHive hive, const QString &keyPath, const QString &valueName);
    std::optional<quint32> registryNumber(RegistryHive hive, const QString &keyPath, const QString &valueName);
    bool deleteRegistryValue(RegistryHive hive, const QString &keyPath, const QString &valueName);

    // WMI: the named properties of every object the query returns (integers
    // as qint64, texts as QString). Throws win32::WmiError. Blocks.
    QList<QVariantMap> wmiQuery(const QString &query, const QStringList &properties);

    QString executablePath();
    // The folder of the running executable.
    QString executableDirectory();
    QString systemDirectory();
    std::optional<QString> desktopFolder();
    bool createShortcut(const QString &linkPath, const QString &target, const QString &workingDirectory);
    // get_default_interface of the network library at `libraryPath`.
    std::optional<QString> defaultInterfaceName(const QString &libraryPath);

    // Paths of this system: joined with its own separator, split at either.
    static QString joinPath(const QString &directory, const QString &name);
    static QString parentDirectory(const QString &path);

    static std::wstring wide(const QString &text) { return text.toStdWString(); }
    static QString text(const std::wstring &wide) { return QString::fromStdWString(wide); }

private:
    std::unique_ptr<win32::Api> m_api;
};
