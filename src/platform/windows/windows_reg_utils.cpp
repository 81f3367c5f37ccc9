/*
 * Keeps the user's own Internet Settings proxy values in a separate key before the first change
 * and puts them back on cancel; a marker value decides which of the two applies. useProxy saves
 * only when the marker is absent, so repeated calls never overwrite the user's values with the
 * client's own. cancelProxy restores only while the marker is present, and drops the marker only
 * after both values are restored.
 */
#include "platform/windows/windows_reg_utils.h"

namespace {
const QString kEnable = QStringLiteral("ProxyEnable");
const QString kServer = QStringLiteral("ProxyServer");
const QString kOurs = QStringLiteral("Ours");

QString settingsKey() { return QString::fromUtf16(WindowsRegUtils::internetSettingsKey); }
QString savedKey() { return QString::fromUtf16(WindowsRegUtils::savedProxyKey); }
WindowsSystem &system() { return WindowsSystem::instance(); }
constexpr RegistryHive user = RegistryHive::currentUser;

// Writes `value` to `name`, or removes `name` when there was none.
bool putBack(const QString &key, const QString &name, const std::optional<quint32> &value)
{
    // An earlier value that was absent is mirrored by deleting, so a restore leaves absent a value
    // that was absent before.
    return value ? system().setRegistryNumber(user, key, name, *value) : system().deleteRegistryValue(user, key, name);
}
bool putBack(const QString &key, const QString &name, const std::optional<QString> &value)
{
    return value ? system().setRegistryString(user, key, name, *value) : system().deleteRegistryValue(user, key, name);
}

bool saveEarlierValues()
{
    const auto enable = system().registryNumber(user, settingsKey(), kEnable);
    const auto server = system().registryString(user, settingsKey(), kServer);
    // The marker goes last: without it the saved values are not trusted.
    return putBack(savedKey(), kEnable, enable) && putBack(savedKey(), kServer, server)
           && system().setRegistryNumber(user, savedKey(), kOurs, 1);
}
} // namespace

namespace WindowsRegUtils {

// A missing marker, or one holding anything but 1, reads as not ours.
bool isProxyOurs() { return system().registryNumber(user, savedKey(), kOurs).value_or(0) == 1; }

bool setIntValue(RegistryHive hive, const QString &subkey, quint32 value, WorkerLog &log)
{
    // The value name is always ProxyEnable, whatever hive or subkey is given.
    const bool written = system().setRegistryNumber(hive, subkey, kEnable, value);
    if (written)
        log.add(QStringLiteral("设置注册表成功"));
    return written;
}

bool setStringValue(RegistryHive hive, const QString &subkey, const QString &value, WorkerLog &log)
{
    const bool written = system().setRegistryString(hive, subkey, kServer, value);
    if (written)
        log.add(QStringLiteral("设置注册表成功"));
    return written;
}

bool useProxy(const QString &server, WorkerLog &log)
{
    if (!isProxyOurs() && !saveEarlierValues()) {
        log.add(QStringLiteral("useProxy: the earlier proxy setting could not be saved; left unchanged"));
        return false;
    }
    // Both writes are attempted even when the first fails, and the result is true only when both
    // succeeded. An empty server writes ProxyEnable 0 and an empty ProxyServer.
    const bool enabled = setIntValue(user, settingsKey(), server.isEmpty() ? 0 : 1, log);
    const bool named = setStringValue(user, settingsKey(), server, log);
    return enabled && named;
}

bool cancelProxy(WorkerLog &log)
{
    if (!isProxyOurs())
        return true; // the setting is the user's own: leave it
    const auto enable = system().registryNumber(user, savedKey(), kEnable);
    const auto server = system().registryString(user, savedKey(), kServer);
    if (!putBack(settingsKey(), kEnable, enable) || !putBack(settingsKey(), kServer, server)) {
        log.add(QStringLiteral("cancelProxy: the earlier proxy setting could not be restored"));
        return false;
    }
    // The marker is dropped first. Saved values left behind by a failed delete are not read
    // without the marker, and the next save replaces them.
    system().deleteRegistryValue(user, savedKey(), kOurs);
    system().deleteRegistryValue(user, savedKey(), kEnable);
    system().deleteRegistryValue(user, savedKey(), kServer);
    log.add(QStringLiteral("cancelProxy: the earlier proxy setting is back"));
    return true;
}

} // namespace WindowsRegUtils
