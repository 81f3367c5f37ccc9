/*
 * Answers the WindowsSystem interface off Windows. Registry strings live in one JSON file keyed by
 * "HIVE\keyPath", where each key maps value names to strings; the file is read whole on every call
 * and rewritten whole on every write. WMI queries are answered from LinuxDeviceFacts by spotting
 * the class name in the query text. The default interface is read from /proc/net/route.
 */
#include "platform/windows/simulated_windows_system.h"

#include "platform/linux_device_facts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString hiveName(RegistryHive hive) { return hive == RegistryHive::currentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE"; }

// A missing or unreadable file, or text that is not a JSON object, gives an empty object, so reads
// find nothing and the next write starts a fresh registry.
QJsonObject readRegistry(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A machine-id (32 hex digits) shown in the UUID form WMI uses.
QString asUuid(const QString &hex)
{
    // Any other length is only upper-cased; "abcdef0123456789abcdef0123456789" becomes
    // "ABCDEF01-2345-6789-ABCD-EF0123456789".
    if (hex.size() != 32)
        return hex.toUpper();
    const QString h = hex.toUpper();
    return h.mid(0, 8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' + h.mid(16, 4) + '-' + h.mid(20);
}
} // namespace

SimulatedWindowsSystem::SimulatedWindowsSystem(QString registryFile) : m_registryFile(std::move(registryFile))
{
    // With no file given, the registry goes under $XDG_CONFIG_HOME, or ~/.config when that is
    // unset or empty.
    if (m_registryFile.isEmpty()) {
        QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.config");
        m_registryFile = base + QStringLiteral("/trevo-simulated-windows/registry.json");
    }
}

bool SimulatedWindowsSystem::setRegistryString(RegistryHive hive, const QString &keyPath, const QString &valueName,
                                               const QString &value)
{
    QJsonObject registry = readRegistry(m_registryFile);
    const QString key = hiveName(hive) + '\\' + keyPath;
    QJsonObject values = registry.value(key).toObject();
    values.insert(valueName, value);
    registry.insert(key, values);
    // The folder is made first; QSaveFile replaces the old file only on a successful commit.
    QDir().mkpath(QFileInfo(m_registryFile).absolutePath());
    QSaveFile file(m_registryFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(registry).toJson());
    return file.commit();
}

std::optional<QString> SimulatedWindowsSystem::registryString(RegistryHive hive, const QString &keyPath,
                                                              const QString &valueName)
{
    const QJsonObject values = readRegistry(m_registryFile).value(hiveName(hive) + '\\' + keyPath).toObject();
    // An absent name gives nullopt; a present value that is not a JSON string reads as an empty
    // string.
    if (!values.contains(valueName))
        return std::nullopt;
    return values.value(valueName).toString();
}

QList<QVariantMap> SimulatedWindowsSystem::wmiQuery(const QString &query)
{
    // Lower-cased substring matching, tried in this order; each known class yields one row with
    // one property, and anything else yields no rows.
    const QString q = query.toLower();
    if (q.contains(QLatin1String("win32_computersystemproduct")))
        return {QVariantMap{{"UUID", asUuid(LinuxDeviceFacts::machineId())}}};
    if (q.contains(QLatin1String("win32_baseboard")))
        return {QVariantMap{{"Manufacturer", LinuxDeviceFacts::boardVendor()}}};
    if (q.contains(QLatin1String("win32_operatingsystem")))
        return {QVariantMap{{"Version", LinuxDeviceFacts::osVersion()}}};
    return {};
}

QString SimulatedWindowsSystem::executablePath()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

std::optional<QString> SimulatedWindowsSystem::defaultInterfaceName()
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Columns: interface, destination (hex), ...; the default route has destination 0.
    while (!routes.atEnd()) {
        const QList<QByteArray> columns = routes.readLine().simplified().split(' ');
        // The first line whose destination column is 00000000 wins; the header line never matches.
        if (columns.size() > 1 && columns[1] == "00000000")
            return QString::fromUtf8(columns[0]);
    }
    return std::nullopt;
}
