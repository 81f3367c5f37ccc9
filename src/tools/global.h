#pragma once
#include "common/task.h"

// Second-stage initialisation, once the main screen is ready.
class Global {
public:
    static Task<void> init();
};
