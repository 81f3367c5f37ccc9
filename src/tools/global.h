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
};
