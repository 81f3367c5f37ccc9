/*
 * Answers LinuxClient's two questions. The other VPN interfaces come from the current interface
 * list. The default interface is parsed from the routing table file, which a test can point
 * elsewhere through a function-local static path.
 */
#include "platform/linux/linux_client.h"

#include "platform/linux/linux_interfaces.h"
#include "platform/linux/linux_routes.h"

#include <QFile>
#include <stdexcept>

namespace {
QString &routeTableOverride()
{
    static QString path;
    return path;
}
} // namespace

void LinuxClient::setRouteTableForTesting(const QString &path) { routeTableOverride() = path; }

QStringList LinuxClient::getOtherVpnList() const
{
    return LinuxInterfaces::otherVpnInterfaces(LinuxInterfaces::current());
}

Task<QString> LinuxClient::getDefaultInterfaceName()
{
    // An empty override means the kernel's table.
    const QString path = routeTableOverride().isEmpty() ? QStringLiteral("/proc/net/route") : routeTableOverride();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the routing table " + path.toStdString());
    const std::optional<QString> name = LinuxRoutes::defaultInterface(QString::fromLatin1(file.readAll()));
    // Both failures throw inside the coroutine.
    if (!name)
        throw std::runtime_error("no default route in " + path.toStdString());
    co_return *name;
}
