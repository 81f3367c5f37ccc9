/*
 * Answers the shell and module-path questions: the Desktop known folder, a shell link saved
 * through COM, and the paths of the running executable and the system directory, each buffer grown
 * or sized to fit.
 */
#include "com_support.h"
#include "native_api.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace win32 {

std::optional<std::wstring> NativeApi::desktopFolder()
{
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(hr) && path)
        folder = std::wstring(path);
    CoTaskMemFree(path); // also when the call failed
    return folder;
}

bool NativeApi::createShortcut(const std::wstring &linkPath, const std::wstring &target,
                               const std::wstring &workingDirectory)
{
    // COM lives only for this call; the apartment and both interface references are released on
    // every return.
    native::ComApartment apartment;
    if (!apartment.usable())
        return false;
    native::ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid())))
        return false;
    if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetWorkingDirectory(workingDirectory.c_str())))
        return false;
    native::ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid())))
        return false;
    return SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

std::wstring NativeApi::executablePath()
{
    // GetModuleFileNameW cuts a long path to the buffer: grow until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A length equal to the buffer size means truncation: at 260 the buffer doubles to 520 and
        // the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring NativeApi::systemDirectory()
{
    const UINT size = GetSystemDirectoryW(nullptr, 0); // with the terminating zero
    if (size == 0)
        return {};
    std::wstring path(size, L'\0');
    const UINT length = GetSystemDirectoryW(path.data(), size);
    // The second call returns the length without the zero, one less than size; a result of zero or
    // one not below size leaves an empty path.
    path.resize(length < size ? length : 0);
    return path;
}

} // namespace win32
