#pragma once
// The gsettings command: found once by its full path and run with a list of
// arguments (never through a shell). It inherits the client's environment,
// so GSETTINGS_BACKEND and XDG_CONFIG_HOME choose where it reads and writes.
// Blocking; run on a worker.

#include <QString>
#include <optional>

namespace LinuxGsettings {

// Full path of gsettings, "" when the system has none.
QString program();
// Tests: use this program instead ("" = look it up again).
void setProgramForTesting(const QString &path);

bool hasProxySchema();
// The value as gsettings prints it (GVariant text, e.g. "'manual'" or "8080").
std::optional<QString> get(const QString &schema, const QString &key);
// `value` in the same GVariant text form.
bool set(const QString &schema, const QString &key, const QString &value);

} // namespace LinuxGsettings
