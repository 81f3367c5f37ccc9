/*
 * Points the desktop's system proxy at the local port and later puts the user's setting back, for
 * GNOME or KDE. useProxy detects the desktop and reads its current values. It writes them, with
 * the marker, to the saved file, and only then writes ours. cancelProxy reads that file, checks
 * that the current values are still ours and writes the earlier ones back. The saved file is the
 * only state shared across calls and runs, and it is removed once nothing of ours needs undoing.
 */
#include "platform/linux/linux_system_proxy.h"

#include "platform/linux/linux_file_write.h"
#include "platform/linux/linux_gnome_proxy.h"
#include "platform/linux/linux_kde_proxy.h"
#include "platform/linux/linux_proxy_desktop.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The content of the saved file: the desktop that was changed, our port, and the user's values as
// that desktop's module read them.
struct Saved {
    ProxyDesktop desktop = ProxyDesktop::none;
    quint16 port = 0;
    QJsonObject earlier;
};

// The saved setting, when the marker says the current one is ours.
std::optional<Saved> readSaved(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(in.readAll()).object();
    const auto desktop = LinuxProxyDesktop::fromName(json.value(QStringLiteral("desktop")).toString());
    const int port = json.value(QStringLiteral("port")).toInt();
    // A file without the marker, with an unknown or "none" desktop, or with a port outside
    // 1..65535 counts as nothing saved; port 0 or 70000 gives no value.
    if (!json.value(QStringLiteral("ours")).toBool() || !desktop || *desktop == ProxyDesktop::none || port < 1
        || port > 65535)
        return std::nullopt;
    return Saved{*desktop, quint16(port), json.value(QStringLiteral("earlier")).toObject()};
}

bool writeSaved(const QString &file, const Saved &saved)
{
    const QJsonObject json{{QStringLiteral("ours"), true},
                           {QStringLiteral("desktop"), LinuxProxyDesktop::name(saved.desktop)},
                           {QStringLiteral("port"), int(saved.port)},
                           {QStringLiteral("earlier"), saved.earlier}};
    // The whole file is written in one go with owner-only access, and readSaved accepts it only
    // because "ours" is true.
    return LinuxFileWrite::writeWhole(file, QJsonDocument(json).toJson(), /*ownerOnly=*/true);
}

std::optional<QJsonObject> readCurrent(ProxyDesktop desktop)
{
    // Any desktop other than kde goes to the GNOME module; callers pass only gnome or kde.
    if (desktop == ProxyDesktop::kde)
        return LinuxKdeProxy::read(LinuxKdeProxy::settingsFile());
    return LinuxGnomeProxy::read();
}

bool isOurs(ProxyDesktop desktop, const QJsonObject &current, quint16 port)
{
    return desktop == ProxyDesktop::kde ? LinuxKdeProxy::isOurs(current, port) : LinuxGnomeProxy::isOurs(current, port);
}

bool writeValues(ProxyDesktop desktop, const QJsonObject &values, bool puttingBack, WorkerLog &log)
{
    // Only GNOME gets the putting-back order flag; KDE's file is written whole, and KIO is told
    // only after a successful write.
    if (desktop == ProxyDesktop::gnome)
        return LinuxGnomeProxy::write(values, /*modeFirst=*/puttingBack);
    if (!LinuxKdeProxy::write(LinuxKdeProxy::settingsFile(), values))
        return false;
    LinuxKdeProxy::announceChange(log);
    return true;
}

QString address(quint16 port) { return QStringLiteral("127.0.0.1:") + QString::number(port); }
} // namespace

namespace LinuxSystemProxy {

QString savedFile(const QString &configDir) { return configDir + QStringLiteral("/saved-proxy.json"); }

bool isProxyOurs(const QString &file) { return readSaved(file).has_value(); }

Outcome useProxy(quint16 port, const QString &file, WorkerLog &log)
{
    // Left over from a stop that could not put it back: that first, so the
    // values saved below are the user's, not ours.
    if (isProxyOurs(file) && !cancelProxy(file, log))
        return Outcome::failed;
    const ProxyDesktop desktop = LinuxProxyDesktop::detect();
    if (desktop == ProxyDesktop::none) {
        log.add(QStringLiteral("useProxy: no system proxy setting known on this desktop (XDG_CURRENT_DESKTOP=\"")
                + qEnvironmentVariable("XDG_CURRENT_DESKTOP") + QStringLiteral("\"); it is left unchanged"));
        return Outcome::noDesktop;
    }
    // Read before anything changes; if the read fails, this returns before the saved file is
    // written.
    const std::optional<QJsonObject> earlier = readCurrent(desktop);
    // The marker goes with the saved values in one write, before the change.
    if (!earlier || !writeSaved(file, Saved{desktop, port, *earlier})) {
        log.add(QStringLiteral("useProxy: the earlier proxy setting could not be saved; left unchanged"));
        return Outcome::failed;
    }
    const QJsonObject ours =
        desktop == ProxyDesktop::kde ? LinuxKdeProxy::oursFor(port) : LinuxGnomeProxy::oursFor(port);
    // If this write fails, the earlier values are written back, and the saved file is removed only
    // when that succeeds, so a later cancelProxy can retry.
    if (!writeValues(desktop, ours, false, log)) {
        log.add(QStringLiteral("useProxy: the ") + LinuxProxyDesktop::name(desktop)
                + QStringLiteral(" proxy setting could not be changed"));
        // Half a change is still a change: the earlier values go back whole.
        if (writeValues(desktop, *earlier, true, log))
            QFile::remove(file);
        return Outcome::failed;
    }
    log.add(QStringLiteral("useProxy: the ") + LinuxProxyDesktop::name(desktop) + QStringLiteral(" system proxy is ")
            + address(port));
    return Outcome::set;
}

bool cancelProxy(const QString &file, WorkerLog &log)
{
    const std::optional<Saved> saved = readSaved(file);
    if (!saved) {
        QFile::remove(file); // an unreadable leftover says nothing about the setting
        return true;
    }
    // Reads from the saved desktop, not one detected now, so the values go back to where they were
    // taken from.
    const std::optional<QJsonObject> current = readCurrent(saved->desktop);
    if (!current) {
        log.add(QStringLiteral("cancelProxy: the current proxy setting cannot be read"));
        return false;
    }
    // When the user changed the setting meanwhile, nothing is written, but the file is still
    // removed because nothing of ours remains.
    if (!isOurs(saved->desktop, *current, saved->port)) {
        log.add(QStringLiteral("cancelProxy: the proxy setting was changed since we set it; it is left as it is"));
    } else if (!writeValues(saved->desktop, saved->earlier, true, log)) {
        log.add(QStringLiteral("cancelProxy: the earlier proxy setting could not be restored"));
        // The file is kept, so the next call or the next start tries again.
        return false;
    } else {
        log.add(QStringLiteral("cancelProxy: the earlier proxy setting is back"));
    }
    QFile::remove(file);
    return true;
}

} // namespace LinuxSystemProxy
