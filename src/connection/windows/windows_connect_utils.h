#pragma once
// Starting and stopping the proxy core process on Windows (worker side:
// every function here blocks and runs through ThreadUtils::run).

#include "common/thread_utils.h"
#include "platform/windows/win32/win32_api.h"

#include <memory>

namespace WindowsConnectUtils {

// What the core is given, for it alone: its profile folder (it reads
// "<folder>/.config/trevo/config.yaml") and the key of its enciphered passwords.
std::vector<std::pair<std::wstring, std::wstring>> coreEnvironment(const QString &homeDir);

// Starts the core by its full path (the whole, quoted command line) with a
// console of its own, hidden; null when it could not be created (logged).
std::shared_ptr<win32::Process> connect(const QString &homeDir, const QString &configPath, const QString &exePath,
                                        WorkerLog &log);

// The core named by image, when no handle is held (a core of an earlier
// run). Null when none runs. Throws win32::WmiError.
std::shared_ptr<win32::Process> findCore();

enum class StopOutcome { noCore, exitedOnCtrlC, terminated, stillRunning };

// Ctrl+C on the core's console (through the shipped library, else the
// console's own event), up to `graceMs` for it to end by itself, then
// terminate. Waits on the handle opened before, so a reused id is never hit.
StopOutcome stopCore(const std::shared_ptr<win32::Process> &core, const QString &ctrlCLibrary, int graceMs,
                     WorkerLog &log);

} // namespace WindowsConnectUtils
