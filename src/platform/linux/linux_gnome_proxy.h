#pragma once
// The GNOME system proxy (org.gnome.system.proxy and its http, https and
// socks children) through gsettings. Only the keys we change are read and
// written: the mode and the three host/port pairs; everything else (the
// autoconfig URL, ignored hosts) stays as the user left it. Values are kept
// in gsettings' own text form, so putting them back is exact.
// Blocking; run on a worker.

#include <QJsonObject>
#include <optional>

namespace LinuxGnomeProxy {

// The current values, keyed "mode", "http.host", "http.port", "https.host",
// ...; none when one could not be read.
std::optional<QJsonObject> read();
// Writes the given values (same keys). `modeFirst`: the mode goes first
// (putting a setting back), else last (pointing at a new proxy, so nobody
// sees the manual mode with the old hosts). False when a write failed.
bool write(const QJsonObject &values, bool modeFirst);
// What we write: manual, 127.0.0.1 and the port for http, https and socks.
QJsonObject oursFor(quint16 port);
// Whether `current` is still what oursFor(port) wrote.
bool isOurs(const QJsonObject &current, quint16 port);

} // namespace LinuxGnomeProxy
