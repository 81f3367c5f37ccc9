#pragma once
// The default interface of a Linux machine, from the kernel's IPv4 routing
// table (/proc/net/route): the interface of the default route (destination
// and mask 00000000, route up) with the lowest metric.

#include <QString>
#include <optional>

namespace LinuxRoutes {
// From the table's text; none when it has no usable default route.
std::optional<QString> defaultInterface(const QString &routeTable);
} // namespace LinuxRoutes
