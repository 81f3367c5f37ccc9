#pragma once
// The end of the application object. When it is destroyed, first every
// unfinished self-owned task is destroyed (so nothing resumes later), then
// the services' shutdown steps run, newest first, while Qt still works.

#include <functional>

namespace AppLifetime {
// Adds a step to run when the application object goes away.
void onShutdown(std::function<void()> step);
// Makes sure shutdown() runs when the application object goes away.
void ensureInstalled();
// What runs then (tests may call it in a process of their own).
void shutdown();
} // namespace AppLifetime
