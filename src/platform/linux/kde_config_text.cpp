/*
 * Edits KDE configuration text line by line. findGroup finds the first header with the given name
 * and the line where the next header begins. isKeyLine recognises one key's lines inside that
 * span. value and withValue read or rewrite only those lines and keep every other line as it was.
 */
#include "platform/linux/kde_config_text.h"

#include <QStringList>

namespace {
// The group a header line opens ("[Proxy Settings]" or "[Proxy Settings][$i]"), none for other lines.
std::optional<QString> groupOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = trimmed.indexOf(QLatin1Char(']'));
    // A '[' with no closing ']' is not treated as a header.
    if (end < 0)
        return std::nullopt;
    return trimmed.mid(1, end - 1);
}

// Whether the line is "key=..." (blanks around the key and '=' allowed, and
// KDE's "key[$e]=" markers).
bool isKeyLine(const QString &line, const QString &key)
{
    const QString trimmed = line.trimmed();
    // A longer key sharing the prefix, such as "ProxyTypeX=1" for ProxyType, leaves text before
    // '=' and is rejected below.
    if (!trimmed.startsWith(key))
        return false;
    QString rest = trimmed.mid(key.size()).trimmed();
    // Skips a marker like "[$e]" between the key and '='; an unclosed marker means the line is not
    // this key.
    if (rest.startsWith(QStringLiteral("[$"))) {
        const qsizetype end = rest.indexOf(QLatin1Char(']'));
        if (end < 0)
            return false;
        rest = rest.mid(end + 1).trimmed();
    }
    return rest.startsWith(QLatin1Char('='));
}

// Everything after the first '=', so a value containing '=' keeps it.
QString valueOf(const QString &line) { return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed(); }

struct GroupSpan {
    qsizetype header = -1; // line of the header; -1 when absent
    qsizetype end = 0;     // one past its last line
};

// Only the first group with this name is used; its span ends at the next header of any name, or at
// the end of the lines.
GroupSpan findGroup(const QStringList &lines, const QString &group)
{
    GroupSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = groupOf(lines[i]);
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (*name == group)
            span.header = i;
    }
    span.end = lines.size();
    return span;
}
} // namespace

namespace KdeConfigText {

std::optional<QString> value(const QString &text, const QString &group, const QString &key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const GroupSpan span = findGroup(lines, group);
    if (span.header < 0)
        return std::nullopt;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        if (isKeyLine(lines[i], key))
            return valueOf(lines[i]);
    }
    return std::nullopt;
}

QString withValue(const QString &text, const QString &group, const QString &key, const std::optional<QString> &value)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting "a\n" gives ["a", ""], and splitting "" gives [""]; dropping the last piece leaves
    // only real lines, and the newline is added back on return.
    const bool endsWithNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (endsWithNewline)
        lines.removeLast(); // the empty piece after the final newline
    const QString line = key + QLatin1Char('=') + value.value_or(QString());
    GroupSpan span = findGroup(lines, group);
    if (span.header < 0) {
        // Removing a key from a group that does not exist leaves the text exactly as given.
        if (!value)
            return text;
        // A blank line separates the new group from a non-blank last line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + group + QLatin1Char(']') << line;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    bool placed = false;
    // The first matching line is replaced and every later one is removed; end shrinks with each
    // removal so the span stays right. With no value, all matches are removed.
    for (qsizetype i = span.header + 1; i < span.end;) {
        if (!isKeyLine(lines[i], key)) {
            ++i;
            continue;
        }
        if (value && !placed) {
            lines[i] = line;
            placed = true;
            ++i;
        } else {
            lines.removeAt(i);
            --span.end;
        }
    }
    if (value && !placed) {
        // After the group's last non-blank line, so the blank line before the next group stays.
        qsizetype at = span.end;
        while (at > span.header + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    }
    // The new-group branch always ends with a newline; this branch keeps whatever the input had.
    return lines.join(QLatin1Char('\n')) + (endsWithNewline ? QStringLiteral("\n") : QString());
}

} // namespace KdeConfigText
