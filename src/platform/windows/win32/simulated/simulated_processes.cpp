// Process calls of the simulation: real children for every program but
// netsh, whose network changes a test must never make.

#include "platform/windows/win32/simulated/child_processes.h"
#include "platform/windows/win32/simulated/command_line.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/win32/simulated/text_conversion.h"

#include <mutex>

namespace win32 {

namespace {
constexpr ErrorCode errorFileNotFound = 2;
} // namespace

bool SimulatedApi::isNetsh(const std::wstring &applicationPath) const
{
    // The client joins with a backslash; a Linux system directory may be
    // joined with a slash by a test.
    return simulated::equalsIgnoringCase(applicationPath, m_options.systemDirectory + L"\\netsh.exe")
        || simulated::equalsIgnoringCase(applicationPath, m_options.systemDirectory + L"/netsh.exe");
}

CreateResult SimulatedApi::createProcess(const ProcessStart &start)
{
    simulated::reapEndedChildren();
    {
        std::lock_guard lock(m_mutex);
        m_startJournal.push_back(start);
        if (isNetsh(start.applicationPath)) {
            if (m_faults.netshCannotStart)
                return {nullptr, errorFileNotFound};
            return {simulated::finishedProcess(m_faults.netshExitCode), 0};
        }
    }

    simulated::SpawnRequest request;
    request.path = simulated::toUtf8(start.applicationPath);
    for (const std::wstring &argument : simulated::commandLineToArgv(start.commandLine, start.applicationPath))
        request.arguments.push_back(simulated::toUtf8(argument));
    for (const auto &[name, value] : start.environment)
        request.environment.emplace_back(simulated::toUtf8(name), simulated::toUtf8(value));
    request.applicationPath = start.applicationPath;
    request.commandLine = start.commandLine;

    simulated::SpawnResult spawned = simulated::spawnChild(request);
    if (!spawned.child)
        return {nullptr, spawned.error};
    {
        std::lock_guard lock(m_mutex);
        m_children.push_back(spawned.child);
    }
    return {simulated::handleFor(spawned.child), 0};
}

std::unique_ptr<Process> SimulatedApi::openProcess(std::uint32_t id)
{
    simulated::reapEndedChildren();
    return simulated::openAnyProcess(id);
}

CtrlCReport SimulatedApi::sendCtrlC(std::uint32_t id, const std::wstring &libraryPath)
{
    simulated::reapEndedChildren();
    // The console belongs to the whole process: one Ctrl+C at a time.
    static std::mutex consoleMutex;
    std::lock_guard consoleLock(consoleMutex);

    bool libraryFound = false;
    {
        std::lock_guard lock(m_mutex);
        m_ctrlCJournal.push_back(id);
        m_ctrlCLibraryJournal.push_back(libraryPath);
        libraryFound = !m_faults.ctrlCLibraryMissing;
    }
    CtrlCReport report;
    report.freeConsole = true;
    report.ignoreCtrlC = true;
    // Only a process we started has a console we could attach to.
    const auto child = simulated::runningChild(id);
    report.attached = child != nullptr;
    report.libraryFound = libraryFound;
    // Without the library the console's own Ctrl+C event still reaches it.
    report.sent = child && simulated::interruptChild(*child);
    report.freeConsoleAgain = report.attached;
    report.restoreCtrlC = true;
    return report;
}

void SimulatedApi::terminateAllChildren()
{
    simulated::killAllChildren();
    std::lock_guard lock(m_mutex);
    m_children.clear();
}

} // namespace win32
