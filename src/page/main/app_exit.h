#pragma once
#include "common/task.h"

// Ending the desktop client from the tray: a running or starting connection
// is stopped first (behind the loading overlay), so no core and no proxy
// setting outlive the client; then the window goes, which ends the process.
class AppExit {
public:
    static Task<void> exitSequence();
};
