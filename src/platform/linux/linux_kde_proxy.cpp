/*
 * Reads and writes KDE's proxy keys in kioslaverc under the config home, going through
 * KdeConfigText so the rest of the file is untouched. announceChange asks running KDE programs to
 * reload over the session bus. A missing file reads as empty text, so read gives all-null values
 * and write creates the file. Absent keys read as nulls, and a null given to write removes that
 * key.
 */
#include "platform/linux/linux_kde_proxy.h"

#include "platform/linux/kde_config_text.h"
#include "platform/linux/linux_file_write.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
const QString kGroup = QStringLiteral("Proxy Settings");
const QString kType = QStringLiteral("ProxyType");
const QStringList kEntries{kType, QStringLiteral("httpProxy"), QStringLiteral("httpsProxy"), QStringLiteral("socksProxy")};
// KDE's "manual proxy configuration".
const QString kManual = QStringLiteral("1");

// Whether a session bus is named at all; otherwise libdbus would try to
// launch one of its own.
bool sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

std::optional<QString> readText(const QString &file)
{
    QFile in(file);
    // A missing file is empty text, not an error; only a file that exists but cannot be opened
    // gives none.
    if (!in.exists())
        return QString();
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(in.readAll());
}
} // namespace

namespace LinuxKdeProxy {

QString settingsFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kioslaverc");
}

std::optional<QJsonObject> read(const QString &file)
{
    const std::optional<QString> text = readText(file);
    if (!text)
        return std::nullopt;
    QJsonObject values;
    for (const QString &entry : kEntries) {
        const std::optional<QString> value = KdeConfigText::value(*text, kGroup, entry);
        // Null marks an absent key, so writing these values back removes it again.
        values.insert(entry, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    }
    return values;
}

bool write(const QString &file, const QJsonObject &values)
{
    std::optional<QString> text = readText(file);
    if (!text)
        return false;
    for (const QString &entry : kEntries) {
        // Each entry is applied to the text in turn; a null or missing value removes the key's
        // lines.
        const QJsonValue value = values.value(entry);
        *text = KdeConfigText::withValue(*text, kGroup, entry,
                                         value.isString() ? std::optional<QString>(value.toString()) : std::nullopt);
    }
    // An existing file keeps its permissions.
    return LinuxFileWrite::writeWhole(file, text->toUtf8(), /*ownerOnly=*/false);
}

QJsonObject oursFor(quint16 port)
{
    const QString address = QStringLiteral("127.0.0.1 ") + QString::number(port);
    return QJsonObject{{kType, kManual},
                       {QStringLiteral("httpProxy"), QStringLiteral("http://") + address},
                       {QStringLiteral("httpsProxy"), QStringLiteral("http://") + address},
                       {QStringLiteral("socksProxy"), QStringLiteral("socks://") + address}};
}

bool isOurs(const QJsonObject &current, quint16 port)
{
    const QJsonObject ours = oursFor(port);
    // Only the type and the http proxy are compared, so a change to just the https or socks entry
    // still counts as ours.
    return current.value(kType) == ours.value(kType)
           && current.value(QStringLiteral("httpProxy")) == ours.value(QStringLiteral("httpProxy"));
}

void announceChange(WorkerLog &log)
{
    if (!sessionBusNamed()) {
        log.add(QStringLiteral("system proxy: no session bus, KDE programs read the new setting when they start"));
        return;
    }
    // A connection of our own for each call: the shared session connection
    // would stay broken for the whole process if the bus was missing once.
    const QString name = QStringLiteral("trevo-kio-reload");
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        if (!bus.isConnected()) {
            log.add(QStringLiteral("system proxy: the session bus cannot be reached, KDE programs read the new setting "
                                   "when they start"));
        } else {
            QDBusMessage signal = QDBusMessage::createSignal(
                QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler"), QStringLiteral("reparseSlaveConfiguration"));
            // The signal carries one empty string argument.
            signal << QString();
            // A call to the bus itself comes back only after the signal
            // before it went out, so closing the connection loses nothing.
            const QDBusMessage ping = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
            // Waits at most 2 s for the reply; a failed send or any reply other than a normal one
            // is logged.
            if (!bus.send(signal) || bus.call(ping, QDBus::Block, 2000).type() != QDBusMessage::ReplyMessage)
                log.add(QStringLiteral("system proxy: the KIO reload signal could not be sent"));
        }
    }
    // The QDBusConnection object is gone after the block, so the named connection is released and
    // the next call opens a fresh one.
    QDBusConnection::disconnectFromBus(name);
}

} // namespace LinuxKdeProxy
