#pragma once
// The Windows steps of the second-stage start: a core left running by an
// earlier run is ended, a proxy setting it left is put back, network changes
// are watched, and the desktop shortcut is made again.

#include "common/task.h"

namespace WindowsStartup {
Task<void> run();
}
