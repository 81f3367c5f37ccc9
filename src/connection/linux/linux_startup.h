#pragma once
// The Linux steps of the second-stage start: a core left running by an
// earlier run is ended and a proxy setting it left is put back, network
// changes are watched, and the end of the session (SIGTERM, SIGHUP) stops
// the core and puts the proxy back before the client quits.

#include "common/task.h"

namespace LinuxStartup {
Task<void> run();
// At exit (the application's aboutToQuit) and session end: the core is
// stopped and the proxy put back. Nothing when the Linux variant is not in use.
void stopForExit();
// What the session end does: stopForExit, then quit.
void endSession();
} // namespace LinuxStartup
