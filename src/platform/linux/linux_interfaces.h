#pragma once
// Other VPN software on Linux shows as a network interface of its own that
// is up: tun* (OpenVPN, most tunnels), wg* (WireGuard), ppp* (PPTP, L2TP).

#include <QList>
#include <QString>
#include <QStringList>

namespace LinuxInterfaces {

struct Interface {
    QString name;
    bool up = false;
};

// The interfaces of `all` that betray another VPN, leaving out `own` (an
// interface our core brought up; the Linux core runs as a proxy and makes
// none, so callers pass "").
QStringList otherVpnInterfaces(const QList<Interface> &all, const QString &own = {});
// The machine's interfaces.
QList<Interface> current();

} // namespace LinuxInterfaces
