#include "standin_platform.h"

#include <condition_variable>
#include <mutex>

#include <windows.h>
#include <shellapi.h>

namespace standin::platform {

namespace {

std::mutex stopMutex;
std::condition_variable stopChanged;
bool stopRequested = false;
bool ignoreCtrlC = false;

std::string toUtf8(const wchar_t *text, int length = -1)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0)
        out.pop_back(); // the terminating zero counted in `size`
    return out;
}

// Runs on a thread the console starts for each event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT && ignoreCtrlC)
        return TRUE; // swallowed: the core carries on
    {
        std::lock_guard lock(stopMutex);
        stopRequested = true;
    }
    stopChanged.notify_all();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Returning would end the process at once; give the main thread the
        // time to clean up and exit with its own code.
        Sleep(5000);
    }
    return TRUE;
}

} // namespace

void prepareStopHandling() {}

void installStopHandlers(bool ignoreInterrupt)
{
    ignoreCtrlC = ignoreInterrupt;
    // A parent that was ignoring Ctrl+C while starting us passed that on.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool waitForStop(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(stopMutex);
    if (!timeout) {
        stopChanged.wait(lock, [] { return stopRequested; });
        return true;
    }
    return stopChanged.wait_for(lock, *timeout, [] { return stopRequested; });
}

std::uint32_t processId() { return GetCurrentProcessId(); }

std::vector<std::string> arguments(int argc, char **argv)
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    return out;
}

std::string commandLine(int, char **) { return toUtf8(GetCommandLineW()); }

std::optional<std::string> environmentVariable(const char *name)
{
    const std::wstring wideName(name, name + std::char_traits<char>::length(name)); // ASCII names
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::string>(std::string());
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(length);
    return toUtf8(value.c_str(), static_cast<int>(value.size()));
}

} // namespace standin::platform
