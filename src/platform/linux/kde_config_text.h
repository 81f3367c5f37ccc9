#pragma once
// Reading and changing single keys of a KDE configuration file's text
// ("[Group]" headers, "key=value" lines) while every other line — other
// groups, other keys, comments, blank lines — stays exactly as it was.

#include <QString>
#include <optional>

namespace KdeConfigText {

// The key's value in the group (trimmed), none when the group or key is absent.
std::optional<QString> value(const QString &text, const QString &group, const QString &key);
// The text with the key set to `value` (replacing its first line, else added
// at the end of the group, else in a new group at the end of the text), or
// with the key's lines removed when `value` is none.
QString withValue(const QString &text, const QString &group, const QString &key, const std::optional<QString> &value);

} // namespace KdeConfigText
