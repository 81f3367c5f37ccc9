#include "platform/windows/windows_system.h"

#if !defined(_WIN32)
#include "platform/windows/simulated_windows_system.h"
#endif

namespace {
std::unique_ptr<WindowsSystem> &slot()
{
    static std::unique_ptr<WindowsSystem> system;
    return system;
}
} // namespace

#if !defined(_WIN32)
std::unique_ptr<WindowsSystem> WindowsSystem::createForBuild() { return std::make_unique<SimulatedWindowsSystem>(); }
#endif
// A Windows build defines createForBuild() with the native implementation.

WindowsSystem &WindowsSystem::instance()
{
    if (!slot())
        slot() = createForBuild();
    return *slot();
}

void WindowsSystem::setInstance(std::unique_ptr<WindowsSystem> system) { slot() = std::move(system); }
