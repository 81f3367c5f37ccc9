#include "environment_block.h"
#include "native_api.h"

#include <windows.h>

namespace win32 {

namespace {

class NativeProcess final : public Process {
public:
    NativeProcess(HANDLE handle, DWORD id) : m_handle(handle), m_id(id) {}
    ~NativeProcess() override { CloseHandle(m_handle); }
    NativeProcess(const NativeProcess &) = delete;
    NativeProcess &operator=(const NativeProcess &) = delete;

    std::uint32_t id() const override { return m_id; }

    bool waitForExit(int timeoutMs) override
    {
        const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
        return WaitForSingleObject(m_handle, wait) == WAIT_OBJECT_0;
    }

    std::optional<std::uint32_t> exitCode() override
    {
        // Asked only once it has ended: a running process reads STILL_ACTIVE,
        // which is also a possible exit code.
        DWORD code = 0;
        if (!waitForExit(0) || !GetExitCodeProcess(m_handle, &code))
            return std::nullopt;
        return code;
    }

    bool terminate(std::uint32_t exitCode) override
    {
        if (TerminateProcess(m_handle, exitCode))
            return true;
        return waitForExit(0); // it had ended already (the call is then refused)
    }

private:
    HANDLE m_handle;
    DWORD m_id;
};

} // namespace

CreateResult NativeApi::createProcess(const ProcessStart &start)
{
    // CreateProcessW may write into the command line.
    std::vector<wchar_t> commandLine(start.commandLine.begin(), start.commandLine.end());
    commandLine.push_back(L'\0');
    std::vector<wchar_t> environment = native::environmentBlock(start.environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (start.hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    if (start.newConsole)
        flags |= CREATE_NEW_CONSOLE;

    PROCESS_INFORMATION created{};
    // The full path as the application name: the system never searches for
    // the program nor splits an unquoted path at its spaces.
    if (!CreateProcessW(start.applicationPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                        environment.data(), nullptr, &startup, &created)) {
        return {nullptr, static_cast<ErrorCode>(GetLastError())};
    }
    CloseHandle(created.hThread);
    return {std::make_unique<NativeProcess>(created.hProcess, created.dwProcessId), 0};
}

std::unique_ptr<Process> NativeApi::openProcess(std::uint32_t id)
{
    HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!handle)
        return nullptr;
    return std::make_unique<NativeProcess>(handle, id);
}

} // namespace win32
