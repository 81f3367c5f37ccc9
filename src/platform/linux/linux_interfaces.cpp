/*
 * Lists the machine's interfaces with their up flag and picks out, by name prefix, the ones that
 * show another VPN.
 */
#include "platform/linux/linux_interfaces.h"

#include <QNetworkInterface>

namespace LinuxInterfaces {

QStringList otherVpnInterfaces(const QList<Interface> &all, const QString &own)
{
    static const QStringList prefixes{QStringLiteral("tun"), QStringLiteral("wg"), QStringLiteral("ppp")};
    QStringList found;
    for (const Interface &i : all) {
        // Down interfaces, unnamed interfaces and our own interface never count.
        if (!i.up || i.name.isEmpty() || i.name == own)
            continue;
        for (const QString &prefix : prefixes) {
            // Only a prefix match counts: "wg0" and "tun0" are found, while "wlan0" is not.
            if (i.name.startsWith(prefix)) {
                found << i.name;
                break;
            }
        }
    }
    return found;
}

QList<Interface> current()
{
    QList<Interface> all;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        all.append({i.name(), i.flags().testFlag(QNetworkInterface::IsUp)});
    return all;
}

} // namespace LinuxInterfaces
