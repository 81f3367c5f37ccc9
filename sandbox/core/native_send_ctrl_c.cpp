// libNativeSendCtrlC.dll, stand-in: the library the client calls while
// attached to the core's console to deliver Ctrl+C there.

#include <cstdint>
#include <vector>

#include <windows.h>

namespace {
// Whether `pid` shares the console this process is attached to.
bool onThisConsole(DWORD pid)
{
    std::vector<DWORD> ids(16);
    for (;;) {
        const DWORD count = GetConsoleProcessList(ids.data(), static_cast<DWORD>(ids.size()));
        if (count == 0)
            return false; // no console at all
        if (count <= ids.size()) {
            for (DWORD i = 0; i < count; ++i)
                if (ids[i] == pid)
                    return true;
            return false;
        }
        ids.resize(count);
    }
}
} // namespace

extern "C" __declspec(dllexport) bool native_send_ctrl_c(std::uint32_t pid)
{
    // The event goes to every process on the console; the caller has
    // arranged to ignore it itself. A target elsewhere would not get it.
    if (!onThisConsole(pid))
        return false;
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
}
