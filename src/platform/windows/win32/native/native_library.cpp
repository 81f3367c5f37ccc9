#include "native_api.h"

#include <windows.h>

namespace win32 {

std::optional<std::string> NativeApi::defaultInterfaceName(const std::wstring &libraryPath)
{
    using GetDefaultInterface = const char *(*)();
    // By full path, its own folder searched first for what it needs in turn.
    HMODULE library = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return std::nullopt;
    std::optional<std::string> name;
    const auto get = reinterpret_cast<GetDefaultInterface>(
        reinterpret_cast<void *>(GetProcAddress(library, "get_default_interface")));
    if (get) {
        // The text lives in the library: copied before it is unloaded.
        if (const char *text = get())
            name = std::string(text);
    }
    FreeLibrary(library);
    return name;
}

} // namespace win32
