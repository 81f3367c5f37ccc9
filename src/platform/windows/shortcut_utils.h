#pragma once
// The desktop shortcut to the application, made again at every start.
// Blocking (COM): run on a worker.

#include "common/thread_utils.h"

namespace ShortcutUtils {
// "Trevo.lnk" in the user's real Desktop folder (the known-folder lookup, so
// a redirected Documents folder does not matter), to "Trevo.exe" beside the
// running executable, working directory that folder. False when the Desktop
// is unknown or the link could not be written.
bool createShortcut(WorkerLog &log);
} // namespace ShortcutUtils
