#pragma once
// The KDE system proxy: the [Proxy Settings] group of kioslaverc in the
// user's configuration folder. Only ProxyType and the http, https and socks
// entries are read and written (KDE's "scheme://host port" form); every
// other group and key of the file is kept. After a change KIO is asked to
// read it again. Blocking; run on a worker.

#include "common/thread_utils.h"

#include <QJsonObject>
#include <optional>

namespace LinuxKdeProxy {

// $XDG_CONFIG_HOME/kioslaverc, else ~/.config/kioslaverc.
QString settingsFile();

// The current entries, keyed by their names; an absent entry is null. None
// when the file exists but cannot be read.
std::optional<QJsonObject> read(const QString &file);
// Writes the entries (null: the entry is removed) into the file, whole.
bool write(const QString &file, const QJsonObject &values);
QJsonObject oursFor(quint16 port);
bool isOurs(const QJsonObject &current, quint16 port);

// The KIO reload signal on the session bus; without a session bus it is
// logged and skipped (programs read the file when they start).
void announceChange(WorkerLog &log);

} // namespace LinuxKdeProxy
