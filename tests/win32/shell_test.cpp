// Shell folders, shortcuts, paths and the shipped network library through
// the Win32 layer.
//
// Not covered here, because Wine cannot do it for real: netsh is a stub
// there and no virtual network adapter can be brought up. The Linux
// simulation of this layer covers the client's use of both.

#include "win32_test_support.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

namespace {

using namespace win32test;

struct LinkContents {
    std::wstring target;
    std::wstring workingDirectory;
};

// Reads a shell link back with IShellLinkW, independently of the writer.
std::optional<LinkContents> readLink(const std::filesystem::path &link)
{
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<LinkContents> contents;
    IShellLinkW *shellLink = nullptr;
    IPersistFile *file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void **>(&shellLink)))
        && SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))
        && SUCCEEDED(file->Load(link.wstring().c_str(), STGM_READ))) {
        wchar_t target[MAX_PATH * 2] = {};
        wchar_t directory[MAX_PATH * 2] = {};
        if (SUCCEEDED(shellLink->GetPath(target, MAX_PATH * 2, nullptr, SLGP_RAWPATH))
            && SUCCEEDED(shellLink->GetWorkingDirectory(directory, MAX_PATH * 2)))
            contents = LinkContents{target, directory};
    }
    if (file)
        file->Release();
    if (shellLink)
        shellLink->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
    return contents;
}

struct RemovedFile {
    std::filesystem::path path;
    ~RemovedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

TEST(Shell, ShortcutOnTheDesktopPointsAtTheProgram)
{
    auto api = win32::createSystemApi();
    const auto desktop = api->desktopFolder();
    ASSERT_TRUE(desktop);
    std::filesystem::create_directories(*desktop); // a fresh prefix may not have made it yet
    TempFolder temp;
    InstalledCore core(temp.path());
    const RemovedFile link{std::filesystem::path(*desktop) / (L"Trevo test " + std::to_wstring(GetCurrentProcessId()) + L".lnk")};

    ASSERT_TRUE(api->createShortcut(link.path.wstring(), core.program().wstring(), temp.path().wstring()));
    auto contents = readLink(link.path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(std::filesystem::path(contents->target), core.program());
    EXPECT_EQ(std::filesystem::path(contents->workingDirectory), temp.path());

    // Written again over the old one, now to another program.
    const auto other = temp.path() / L"other.exe";
    std::filesystem::copy_file(core.program(), other);
    ASSERT_TRUE(api->createShortcut(link.path.wstring(), other.wstring(), core.program().parent_path().wstring()));
    contents = readLink(link.path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(std::filesystem::path(contents->target), other);
    EXPECT_EQ(std::filesystem::path(contents->workingDirectory), core.program().parent_path());
}

TEST(Shell, ExecutableAndSystemPaths)
{
    auto api = win32::createSystemApi();
    const std::filesystem::path self = api->executablePath();
    EXPECT_EQ(self.filename(), L"test_win32.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(self));
    const std::filesystem::path system = api->systemDirectory();
    EXPECT_TRUE(std::filesystem::is_directory(system)) << utf8(system.wstring());
    EXPECT_TRUE(std::filesystem::exists(system / L"netsh.exe")); // there as a program, even where it does little
}

struct NetworkLibraryCase {
    const char *name;
    std::filesystem::path library;
    bool answers;
};

TEST(NetworkLibrary, DefaultInterfaceNameFromTheLibraryOnly)
{
    auto api = win32::createSystemApi();
    const NetworkLibraryCase cases[] = {
        {"stand-in library", buildFolder() / win32::networkLibraryName, true},
        {"library missing", buildFolder() / L"missing" / win32::networkLibraryName, false},
        {"export missing", buildFolder() / win32::ctrlCLibraryName, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto name = api->defaultInterfaceName(c.library.wstring());
        EXPECT_EQ(name.has_value(), c.answers);
        if (c.answers && name) {
            EXPECT_FALSE(name->empty());
        }
    }
}

} // namespace
