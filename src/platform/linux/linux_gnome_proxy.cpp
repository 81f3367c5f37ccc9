/*
 * Maps flat names like "mode" or "http.port" to gsettings schema and key pairs, with one gsettings
 * call per value. read collects all seven values or nothing. write stops at the first failure.
 * oursFor and isOurs describe and recognise the local proxy setting in GVariant text.
 */
#include "platform/linux/linux_gnome_proxy.h"

#include "platform/linux/linux_gsettings.h"

#include <QStringList>

namespace {
const QString kMode = QStringLiteral("mode");
const QStringList kServers{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("socks")};

// "http.port" gives schema org.gnome.system.proxy.http with key port; "mode" has no dot and gives
// the base schema with key mode.
QString schemaOf(const QString &name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("org.gnome.system.proxy")
                   : QStringLiteral("org.gnome.system.proxy.") + name.left(dot);
}

QString keyOf(const QString &name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

QStringList serverNames()
{
    QStringList names;
    for (const QString &server : kServers)
        names << server + QStringLiteral(".host") << server + QStringLiteral(".port");
    return names;
}
} // namespace

namespace LinuxGnomeProxy {

std::optional<QJsonObject> read()
{
    QJsonObject values;
    for (const QString &name : QStringList{kMode} + serverNames()) {
        const std::optional<QString> value = LinuxGsettings::get(schemaOf(name), keyOf(name));
        if (!value)
            return std::nullopt;
        values.insert(name, *value);
    }
    return values;
}

bool write(const QJsonObject &values, bool modeFirst)
{
    QStringList order = serverNames();
    if (modeFirst)
        order.prepend(kMode);
    else
        order.append(kMode);
    for (const QString &name : order) {
        const QJsonValue value = values.value(name);
        // A missing or non-string value fails the write too; keys written before the failure stay
        // written.
        if (!value.isString() || !LinuxGsettings::set(schemaOf(name), keyOf(name), value.toString()))
            return false;
    }
    return true;
}

QJsonObject oursFor(quint16 port)
{
    // Strings carry GVariant quotes, while the port is a bare number, e.g. 8080.
    QJsonObject values{{kMode, QStringLiteral("'manual'")}};
    for (const QString &server : kServers) {
        values.insert(server + QStringLiteral(".host"), QStringLiteral("'127.0.0.1'"));
        values.insert(server + QStringLiteral(".port"), QString::number(port));
    }
    return values;
}

bool isOurs(const QJsonObject &current, quint16 port)
{
    const QJsonObject ours = oursFor(port);
    // Only the mode and the http host and port are compared, so a change to just the https or
    // socks keys still counts as ours.
    for (const QString &name : {kMode, QStringLiteral("http.host"), QStringLiteral("http.port")}) {
        if (current.value(name) != ours.value(name))
            return false;
    }
    return true;
}

} // namespace LinuxGnomeProxy
