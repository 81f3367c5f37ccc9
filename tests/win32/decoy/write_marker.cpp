// Planted as "my.exe" beside a folder "my dir": if a process start ever split
// "<...>\my dir\program.exe" at its space, this would run instead of the
// program. It leaves a marker file beside itself so a test can tell.

#include <string>

#include <windows.h>

int main()
{
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    const std::wstring marker = std::wstring(self, length) + L".ran";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
