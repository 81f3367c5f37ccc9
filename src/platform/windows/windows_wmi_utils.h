#pragma once
// WMI facts of the Windows variant. Blocking: run on a worker. Throw
// win32::WmiError when a COM or WMI step fails.

#include <QString>
#include <optional>

namespace WindowsWmiUtils {
// The interface index of the core's virtual adapter (name beginning with
// "trevo"; the last one listed), none when there is no such adapter.
std::optional<qint64> getWmiIntData();
// Property `property` of the objects `query` returns: the last one's, "" when none.
QString getWmiStringData(const QString &query, const QString &property);
} // namespace WindowsWmiUtils
