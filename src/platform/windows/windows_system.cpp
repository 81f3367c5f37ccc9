/*
 * Adapts the Win32 layer to Qt types: strings are widened to std::wstring on the way in, registry
 * values and WMI rows are converted back, and status codes of 0 become true. A single process-wide
 * instance sits in a mutex-guarded slot. It is created on first use from the build's
 * implementation or replaced through setInstance, and every wrapper forwards to the win32::Api it
 * owns. On builds other than Windows, the simulation keeps its registry in a JSON file under the
 * user's configuration folder and answers three WMI tables with this machine's facts.
 */
#include "platform/windows/windows_system.h"

#include <mutex>

#if !defined(_WIN32)
#include "platform/linux_device_facts.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#endif

namespace {
// Guards only the creation and replacement of the slot, not calls made on the instance.
std::mutex g_slotMutex;

std::unique_ptr<WindowsSystem> &slot()
{
    static std::unique_ptr<WindowsSystem> system;
    return system;
}

win32::Hive toHive(RegistryHive hive)
{
    // Any hive other than currentUser maps to localMachine.
    return hive == RegistryHive::currentUser ? win32::Hive::currentUser : win32::Hive::localMachine;
}

QVariant toVariant(const win32::WmiValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return QVariant::fromValue<qint64>(*number);
    if (const auto *text = std::get_if<std::wstring>(&value))
        return QString::fromStdWString(*text);
    // Any other alternative gives an invalid QVariant, which callers such as getWmiIntData read as
    // null.
    return {};
}
} // namespace

WindowsSystem::WindowsSystem(std::unique_ptr<win32::Api> api) : m_api(std::move(api)) {}

#if defined(_WIN32)
std::unique_ptr<WindowsSystem> WindowsSystem::createForBuild()
{
    return std::make_unique<WindowsSystem>(win32::createSystemApi());
}
#else
std::unique_ptr<WindowsSystem> WindowsSystem::createForBuild()
{
    // The simulation answers device questions with this machine's own facts.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = qEnvironmentVariable("HOME") + QStringLiteral("/.config");
    win32::SimulatedApi::Options options;
    options.registryFile = (base + QStringLiteral("/trevo-simulated-windows/registry.json")).toStdString();
    auto api = std::make_unique<win32::SimulatedApi>(options);
    // Each seeded table holds a single row with a single property.
    api->setWmiTable(L"Win32_ComputerSystemProduct", {{{L"UUID", LinuxDeviceFacts::machineUuid().toStdWString()}}});
    api->setWmiTable(L"Win32_BaseBoard", {{{L"Manufacturer", LinuxDeviceFacts::boardVendor().toStdWString()}}});
    api->setWmiTable(L"Win32_OperatingSystem", {{{L"Version", LinuxDeviceFacts::osVersion().toStdWString()}}});
    return std::make_unique<WindowsSystem>(std::move(api));
}
#endif

WindowsSystem &WindowsSystem::instance()
{
    std::lock_guard lock(g_slotMutex);
    // Creation happens under the lock, so concurrent first calls build only one instance.
    if (!slot())
        slot() = createForBuild();
    return *slot();
}

void WindowsSystem::setInstance(std::unique_ptr<WindowsSystem> system)
{
    std::lock_guard lock(g_slotMutex);
    // The previous instance is destroyed here.
    slot() = std::move(system);
}

bool WindowsSystem::setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                                      const QString &value)
{
    return m_api->setRegistryValue(toHive(hive), wide(keyPath), wide(valueName), win32::RegistryValue(wide(value))) == 0;
}

bool WindowsSystem::setRegistryNumber(RegistryHive hive, const QString &keyPath, const QString &valueName, quint32 value)
{
    return m_api->setRegistryValue(toHive(hive), wide(keyPath), wide(valueName),
                                   win32::RegistryValue(std::uint32_t(value))) == 0;
}

std::optional<QString> WindowsSystem::registryString(RegistryHive hive, const QString &keyPath, const QString &valueName)
{
    const auto value = m_api->registryValue(toHive(hive), wide(keyPath), wide(valueName));
    // A value stored with the other type reads as none, the same as a missing one; registryNumber
    // does the same for texts.
    if (!value || !std::holds_alternative<std::wstring>(*value))
        return std::nullopt;
    return text(std::get<std::wstring>(*value));
}

std::optional<quint32> WindowsSystem::registryNumber(RegistryHive hive, const QString &keyPath, const QString &valueName)
{
    const auto value = m_api->registryValue(toHive(hive), wide(keyPath), wide(valueName));
    if (!value || !std::holds_alternative<std::uint32_t>(*value))
        return std::nullopt;
    return std::get<std::uint32_t>(*value);
}

bool WindowsSystem::deleteRegistryValue(RegistryHive hive, const QString &keyPath, const QString &valueName)
{
    return m_api->deleteRegistryValue(toHive(hive), wide(keyPath), wide(valueName)) == 0;
}

QList<QVariantMap> WindowsSystem::wmiQuery(const QString &query, const QStringList &properties)
{
    std::vector<std::wstring> names;
    for (const QString &property : properties)
        names.push_back(wide(property));
    QList<QVariantMap> rows;
    for (const win32::WmiRow &row : m_api->wmiQuery(wide(query), names)) {
        QVariantMap map;
        // Keys come from the names in the row itself, converted back to QString.
        for (const auto &[name, value] : row)
            map.insert(text(name), toVariant(value));
        rows.append(map);
    }
    return rows;
}

QString WindowsSystem::executablePath() { return text(m_api->executablePath()); }
QString WindowsSystem::executableDirectory() { return parentDirectory(executablePath()); }
QString WindowsSystem::systemDirectory() { return text(m_api->systemDirectory()); }

std::optional<QString> WindowsSystem::desktopFolder()
{
    const auto folder = m_api->desktopFolder();
    return folder ? std::optional<QString>(text(*folder)) : std::nullopt;
}

bool WindowsSystem::createShortcut(const QString &linkPath, const QString &target, const QString &workingDirectory)
{
    return m_api->createShortcut(wide(linkPath), wide(target), wide(workingDirectory));
}

std::optional<QString> WindowsSystem::defaultInterfaceName(const QString &libraryPath)
{
    const auto name = m_api->defaultInterfaceName(wide(libraryPath));
    return name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt;
}

QString WindowsSystem::joinPath(const QString &directory, const QString &name)
{
#if defined(_WIN32)
    const QChar separator = QLatin1Char('\\');
#else
    const QChar separator = QLatin1Char('/');
#endif
    // A directory that already ends in either separator is joined as it is. On Windows,
    // C:\Windows\System32 and netsh.exe give C:\Windows\System32\netsh.exe, and an empty directory
    // gives the separator followed by the name.
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\')))
        return directory + name;
    return directory + separator + name;
}

QString WindowsSystem::parentDirectory(const QString &path)
{
    // The later of the two separators wins: "C:\a/b.exe" cuts at 4 and gives "C:\a". A path
    // without separators gives an empty string, and so does "/x", whose cut is 0.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut);
}
