#pragma once
// The client's URL scheme (the browser sign-in's way back) on a Linux
// desktop. The Debian package installs trevo.desktop system-wide, which
// declares the scheme; a build run from elsewhere (a development build)
// registers itself for the user instead: it writes
// $XDG_DATA_HOME/applications/trevo-dev.desktop, launching this executable,
// and makes it the default handler with xdg-mime. Every step is idempotent;
// a failure is logged and the start goes on.

#include "common/task.h"
#include "common/thread_utils.h"

#include <QString>

namespace DesktopEntry {

inline const QString userEntryName = QStringLiteral("trevo-dev.desktop");

// What registering works with; the start takes it from the process and the
// environment, tests make their own.
struct Setup {
    QString executable; // absolute path of the running client
    QString scheme;     // e.g. "trevoofficial"
    QString dataHome;   // $XDG_DATA_HOME, else ~/.local/share
    QString xdgMime;    // full path of xdg-mime; "" when there is none
};
Setup currentSetup(const QString &scheme);

// `path` as one quoted argument of an Exec key, escaped as the desktop
// entry format reads it back.
QString execArgument(const QString &path);
// The user's entry launching `executable` for URLs of `scheme`.
QString userEntryText(const QString &executable, const QString &scheme);
// True when `executable` belongs to an installation that ships its own entry
// (<prefix>/bin/trevo beside <prefix>/share/applications/trevo.desktop).
bool isInstalledSystemWide(const QString &executable);

// Blocking (file and process work): registers unless installed system-wide.
// True when the handler is in place afterwards; the log lines go to `log`.
bool registerWith(const Setup &setup, WorkerLog &log);

// The start-up step: registerWith(currentSetup(scheme)) on a worker thread;
// answers the log lines for the caller to write.
Task<WorkerLog> registerSchemeHandler(QString scheme);

} // namespace DesktopEntry
