/*
 * Keeps a list of shutdown steps and hooks shutdown() into Qt's post routines on the first call
 * made while an application object exists.
 */
#include "common/app_lifetime.h"

#include "common/task.h"

#include <QCoreApplication>
#include <vector>

namespace {
std::vector<std::function<void()>> &steps()
{
    static std::vector<std::function<void()>> list;
    return list;
}
bool g_installed = false;
} // namespace

namespace AppLifetime {
void ensureInstalled()
{
    // Without an application object the flag stays false, so a later call can still install the
    // routine.
    if (g_installed || !QCoreApplication::instance())
        return;
    g_installed = true;
    qAddPostRoutine(&AppLifetime::shutdown);
}

void onShutdown(std::function<void()> step)
{
    ensureInstalled();
    steps().push_back(std::move(step));
}

void shutdown()
{
    TaskRuntime::shutdown();
    // The list is moved out before it is walked, so a step added during shutdown is never run.
    auto pending = std::move(steps());
    steps().clear();
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        (*it)();
}
} // namespace AppLifetime
