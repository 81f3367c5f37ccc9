#include "native_api.h"

#include <atomic>
#include <mutex>

#include <windows.h>

namespace win32 {

namespace {

using SendCtrlC = bool (*)(std::uint32_t);

// The console and the Ctrl+C setting belong to the whole process.
std::mutex consoleMutex;

// Until this tick count, a Ctrl+C reaching this process is our own sending's
// echo. The event is delivered to every process on the console, ours
// included, on a thread the system starts when it gets round to it -
// possibly after SetConsoleCtrlHandler(NULL, FALSE) has made Ctrl+C fatal
// again. A handler of our own keeps swallowing it for a while.
std::atomic<ULONGLONG> echoDeadline{0};
constexpr ULONGLONG echoWindowMs = 5000;

BOOL WINAPI swallowEcho(DWORD event)
{
    if (event == CTRL_C_EVENT && GetTickCount64() < echoDeadline.load())
        return TRUE;
    return FALSE; // the next handler (in the end the default one) decides
}

void installEchoGuard()
{
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(swallowEcho, TRUE); });
}

} // namespace

CtrlCReport NativeApi::sendCtrlC(std::uint32_t id, const std::wstring &libraryPath)
{
    std::lock_guard lock(consoleMutex);
    installEchoGuard();
    echoDeadline = ~0ULL; // for as long as we send

    CtrlCReport report;
    report.freeConsole = FreeConsole() != FALSE;
    report.ignoreCtrlC = SetConsoleCtrlHandler(nullptr, TRUE) != FALSE;
    report.attached = AttachConsole(id) != FALSE;
    if (report.attached) {
        HMODULE library = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        const auto send = library ? reinterpret_cast<SendCtrlC>(
                                        reinterpret_cast<void *>(GetProcAddress(library, "native_send_ctrl_c")))
                                  : nullptr;
        report.libraryFound = send != nullptr;
        if (send)
            report.sent = send(id);
        else
            report.sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE; // every process on that console
        if (library)
            FreeLibrary(library);
        report.freeConsoleAgain = FreeConsole() != FALSE;
    }
    report.restoreCtrlC = SetConsoleCtrlHandler(nullptr, FALSE) != FALSE;
    echoDeadline = GetTickCount64() + echoWindowMs;
    return report;
}

} // namespace win32
