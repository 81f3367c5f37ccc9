#pragma once
// Which system-proxy settings the running Linux desktop reads: GNOME's
// (org.gnome.system.proxy through gsettings, read by the GNOME family and by
// the browsers on those desktops), KDE's (kioslaverc), or none we know of.
// A desktop outside both lists is never told it has a proxy: the user is
// asked to set it by hand instead.

#include <QString>
#include <optional>

enum class ProxyDesktop { gnome, kde, none };

namespace LinuxProxyDesktop {

// From XDG_CURRENT_DESKTOP (a ':'-separated list such as "ubuntu:GNOME") and
// whether gsettings knows the org.gnome.system.proxy schema.
ProxyDesktop fromNames(const QString &xdgCurrentDesktop, bool gnomeSchemaPresent);
// The running desktop (asks gsettings only for a GNOME-family desktop). Blocking.
ProxyDesktop detect();

QString name(ProxyDesktop desktop); // "gnome", "kde", "none"
std::optional<ProxyDesktop> fromName(const QString &name);

} // namespace LinuxProxyDesktop
