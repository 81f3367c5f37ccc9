#pragma once
// Real Linux processes behind the Process handles of the simulation.
//
// Every process this layer starts is entered in one process-wide table
// (waitpid reaps for the whole process, not for one object). Each entry
// holds a pidfd, so that a process id reused by the system is never taken
// for the process, and the exit status once reaped, so every handle of the
// process sees the same exit code whichever of them reaped it.
//
// Exit codes: a normal exit gives its status; a process ended by
// terminate(code) gives `code`, as TerminateProcess does; a process ended by
// any other signal gives 128 + the signal number (130 after Ctrl+C's SIGINT),
// as a shell reports it.

#include "platform/windows/win32/win32_api.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win32::simulated {

inline constexpr std::uint32_t signalExitBase = 128;
// What a process not started by this layer reports when it ended on its own:
// Linux gives its exit status only to its parent.
inline constexpr std::uint32_t unknownExitCode = 0;

struct ChildRecord;

struct SpawnRequest {
    std::string path;                                          // executed as is, never searched in PATH
    std::vector<std::string> arguments;                        // argv, program name first
    std::vector<std::pair<std::string, std::string>> environment; // added to a copy of ours
    std::wstring applicationPath;                              // for WMI
    std::wstring commandLine;                                  // for WMI
};

struct SpawnResult {
    std::shared_ptr<ChildRecord> child; // null on failure
    ErrorCode error = 0;
};

// Starts a process (ENOENT/ENOTDIR → 2, EACCES/EPERM → 5, ENOEXEC → 193).
SpawnResult spawnChild(const SpawnRequest &request);

// Reaps every started process that has ended. Cheap; called by every
// operation of the simulation so that no ended child stays a zombie.
void reapEndedChildren();

// The started process with this id that is still running, if any.
std::shared_ptr<ChildRecord> runningChild(std::uint32_t id);
bool isRunning(ChildRecord &child);
std::uint32_t childId(const ChildRecord &child);
std::wstring childApplicationPath(const ChildRecord &child);
std::wstring childCommandLine(const ChildRecord &child);

// SIGINT to a started process that is running; false otherwise.
bool interruptChild(ChildRecord &child);

// Kills every started process still running and waits (briefly) until each
// is reaped.
void killAllChildren();

// A handle to a started process.
std::unique_ptr<Process> handleFor(std::shared_ptr<ChildRecord> child);
// A handle to any running process (one of ours gets the shared entry);
// null when there is none with this id, or it has already ended.
std::unique_ptr<Process> openAnyProcess(std::uint32_t id);
// A process that never ran and ended with `exitCode` (netsh).
std::unique_ptr<Process> finishedProcess(std::uint32_t exitCode);

// True while a process with this id exists and has not ended (zombies
// count as ended).
bool processIsAlive(std::uint32_t id);

} // namespace win32::simulated
