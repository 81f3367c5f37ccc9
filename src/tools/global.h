#pragma once
#include "common/task.h"

#include <functional>

// Second-stage initialisation, once the main screen is ready.
class Global {
public:
    static Task<void> init();

    // The GeoIP database step (DBUtils::initMMDB). The connection engine sits
    // above this layer, so the start-up wires it in (app_wiring); unset, the
    // step is skipped.
    static void setDatabaseStep(std::function<Task<void>()> step);
    // The platform's own steps before it (on Windows: an earlier run's core
    // and proxy setting, network-change watching, the desktop shortcut),
    // wired the same way.
    static void setPlatformStep(std::function<Task<void>()> step);
};
