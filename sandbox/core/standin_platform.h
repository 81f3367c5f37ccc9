#pragma once
// What the stand-in core needs from its operating system beyond standard
// C++: stop requests (signals on Linux, console events on Windows) and the
// facts about the process that its record reports. One implementation per
// system: standin_platform_posix.cpp, standin_platform_windows.cpp.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standin::platform {

// Runs first in main, before any thread exists, so that stop requests reach
// waitForStop and no other thread (POSIX: the stop signals are blocked in
// every thread and taken synchronously).
void prepareStopHandling();

// Starts taking stop requests: SIGINT and SIGTERM, or the console's Ctrl+C,
// Ctrl+Break and close events. With `ignoreInterrupt`, Ctrl+C (SIGINT) is
// swallowed instead, as a core that hangs on it would.
void installStopHandlers(bool ignoreInterrupt);

// Waits up to `timeout` (none: without limit); true when a stop was requested.
bool waitForStop(std::optional<std::chrono::milliseconds> timeout);

std::uint32_t processId();

// The program's arguments in UTF-8 (on Windows read from the wide command line).
std::vector<std::string> arguments(int argc, char **argv);

// The command line as the process received it: GetCommandLineW on Windows,
// the arguments joined by spaces elsewhere.
std::string commandLine(int argc, char **argv);

// An environment variable in UTF-8; none when it is not set.
std::optional<std::string> environmentVariable(const char *name);

} // namespace standin::platform
