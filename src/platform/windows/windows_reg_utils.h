#pragma once
// The per-user system proxy (the Internet Settings key). The user's own
// setting is kept: before the first change the earlier "ProxyEnable" and
// "ProxyServer" are saved beside a marker that says the setting is ours, and
// cancelProxy puts them back. The marker survives a crash, so the next start
// can restore them too.
//
// Blocking registry calls: run on a worker (ThreadUtils::run); log lines go
// to the given WorkerLog.

#include "common/thread_utils.h"
#include "platform/windows/windows_system.h"

namespace WindowsRegUtils {

inline constexpr const char16_t *internetSettingsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
// Where the earlier values and the marker are kept.
inline constexpr const char16_t *savedProxyKey = u"Software\\Trevo\\Saved proxy";

// "ProxyEnable" := 1 (0 for an empty server), "ProxyServer" := server, after
// saving the earlier values when the setting is not ours yet. False, with
// nothing changed, when the earlier values could not be saved.
bool useProxy(const QString &server, WorkerLog &log);
// Puts the saved values back and drops the marker; does nothing when the
// setting is not ours. False when a write failed (the marker stays, so a
// later call tries again).
bool cancelProxy(WorkerLog &log);
bool isProxyOurs();

// The two writers of the Internet Settings values ("ProxyEnable" for the
// number, "ProxyServer" for the text), logging each success.
bool setIntValue(RegistryHive hive, const QString &subkey, quint32 value, WorkerLog &log);
bool setStringValue(RegistryHive hive, const QString &subkey, const QString &value, WorkerLog &log);

} // namespace WindowsRegUtils
