/*
 * Maps XDG_CURRENT_DESKTOP to the proxy settings that desktop reads. entriesOf splits the variable
 * into trimmed names. fromNames decides from those names and from whether the GNOME schema exists.
 * detect calls fromNames twice, so gsettings is only asked when the names point to the GNOME
 * family. name and fromName convert the enum to and from its stored text.
 */
#include "platform/linux/linux_proxy_desktop.h"

#include "platform/linux/linux_gsettings.h"

#include <QStringList>

namespace {
// Desktops whose own settings and browsers follow org.gnome.system.proxy.
bool isGnomeFamily(const QString &entry)
{
    static const QStringList names{QStringLiteral("Unity"),    QStringLiteral("Budgie"),  QStringLiteral("Cinnamon"),
                                   QStringLiteral("X-Cinnamon"), QStringLiteral("MATE"),  QStringLiteral("Pantheon"),
                                   QStringLiteral("XFCE"),     QStringLiteral("Deepin"),  QStringLiteral("UKUI")};
    // "GNOME", "GNOME-Classic", "GNOME-Flashback".
    return entry.startsWith(QStringLiteral("GNOME"), Qt::CaseInsensitive)
           || names.contains(entry, Qt::CaseInsensitive);
}

QStringList entriesOf(const QString &xdgCurrentDesktop)
{
    // For example "ubuntu:GNOME" gives "ubuntu" and "GNOME"; an empty variable gives no entries
    // and so none.
    QStringList entries = xdgCurrentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (QString &entry : entries)
        entry = entry.trimmed();
    return entries;
}
} // namespace

namespace LinuxProxyDesktop {

ProxyDesktop fromNames(const QString &xdgCurrentDesktop, bool gnomeSchemaPresent)
{
    const QStringList entries = entriesOf(xdgCurrentDesktop);
    // KDE wins over any GNOME-family entry wherever it stands in the list, so "GNOME:KDE" gives
    // kde.
    for (const QString &entry : entries) {
        if (entry.compare(QStringLiteral("KDE"), Qt::CaseInsensitive) == 0)
            return ProxyDesktop::kde;
    }
    for (const QString &entry : entries) {
        if (isGnomeFamily(entry))
            return gnomeSchemaPresent ? ProxyDesktop::gnome : ProxyDesktop::none;
    }
    return ProxyDesktop::none;
}

ProxyDesktop detect()
{
    const QString names = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // Passing true first settles, without gsettings, whether the names are GNOME-family at all;
    // only then is the blocking schema query made.
    const ProxyDesktop guess = fromNames(names, true);
    if (guess != ProxyDesktop::gnome)
        return guess;
    return fromNames(names, LinuxGsettings::hasProxySchema());
}

QString name(ProxyDesktop desktop)
{
    switch (desktop) {
    case ProxyDesktop::gnome: return QStringLiteral("gnome");
    case ProxyDesktop::kde: return QStringLiteral("kde");
    case ProxyDesktop::none: break;
    }
    return QStringLiteral("none");
}

std::optional<ProxyDesktop> fromName(const QString &text)
{
    // The inverse of name(): only the exact lower-case texts match, so "GNOME" or "" give no
    // value.
    for (const ProxyDesktop desktop : {ProxyDesktop::gnome, ProxyDesktop::kde, ProxyDesktop::none}) {
        if (name(desktop) == text)
            return desktop;
    }
    return std::nullopt;
}

} // namespace LinuxProxyDesktop
