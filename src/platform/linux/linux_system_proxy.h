#pragma once
// The system proxy of a Linux desktop (GNOME through gsettings, KDE through
// kioslaverc). The user's own setting is kept: before the first change the
// earlier values are saved in an owner-only file of the configuration folder
// together with the "ours" marker, the desktop and our port; cancelProxy puts
// them back — only while the setting is still the one we made, so a change
// the user made meanwhile is left alone. The file survives a crash, so the
// next start can put the setting back too.
//
// Blocking (gsettings, file writes, D-Bus): run on a worker; log lines go to
// the given WorkerLog.

#include "common/thread_utils.h"

namespace LinuxSystemProxy {

enum class Outcome {
    set,       // the desktop now points at 127.0.0.1:port
    noDesktop, // this desktop has no proxy setting we know: nothing changed
    failed,    // the setting could not be changed: nothing of ours is left
};

// The file of the earlier setting: "saved-proxy.json" in `configDir`.
QString savedFile(const QString &configDir);

Outcome useProxy(quint16 port, const QString &savedFile, WorkerLog &log);
// Puts the earlier setting back when it is ours. False when that failed (the
// saved file stays, so a later call tries again).
bool cancelProxy(const QString &savedFile, WorkerLog &log);
bool isProxyOurs(const QString &savedFile);

} // namespace LinuxSystemProxy
