#pragma once
// The loopback inspector: lets a local script drive the running client by
// item names (see inspector_server.h). It exists only in builds configured
// with TREVO_INSPECTOR=ON; the shipped build compiles it out and the call
// below does nothing.

class QQuickWindow;

namespace Inspector {
#if defined(TREVO_INSPECTOR)
// Starts the inspector on this window (replacing one started before) and
// writes <config dir>/inspector.json. Stops when the window is destroyed.
void startIfEnabled(QQuickWindow *window);
#else
inline void startIfEnabled(QQuickWindow *) {}
#endif
} // namespace Inspector
