#pragma once
// The end of the desktop session: the session manager sends SIGTERM (a
// closing terminal SIGHUP). The signal handler only writes a byte into a
// pipe; the reaction runs on the UI thread from the pipe's notifier, where
// the client can put the proxy back and quit cleanly.

#include <functional>

namespace LinuxSessionEnd {
// Installs the handlers once; `onEnd` runs on the UI thread for each signal.
void install(std::function<void()> onEnd);
bool isInstalled();
// Tests: default handling again, pipe closed.
void uninstallForTesting();
} // namespace LinuxSessionEnd
