/*
 * Reads single values from WMI rows through the shared WindowsSystem instance. The index lookup
 * keeps the last adapter row whose property is not null, and the string lookup takes the value
 * from the last row.
 */
#include "platform/windows/windows_wmi_utils.h"

#include "platform/windows/windows_system.h"

namespace WindowsWmiUtils {

std::optional<qint64> getWmiIntData()
{
    const QString property = QStringLiteral("InterfaceIndex");
    const auto rows = WindowsSystem::instance().wmiQuery(
        QStringLiteral("SELECT * FROM Win32_NetworkAdapter where name like 'trevo%'"), {property});
    std::optional<qint64> index;
    for (const QVariantMap &row : rows) {
        if (!row.value(property).isNull())
            index = row.value(property).toLongLong();
    }
    return index;
}

QString getWmiStringData(const QString &query, const QString &property)
{
    const auto rows = WindowsSystem::instance().wmiQuery(query, {property});
    // A property missing from that row also converts to an empty string.
    return rows.isEmpty() ? QString() : rows.last().value(property).toString();
}

} // namespace WindowsWmiUtils
