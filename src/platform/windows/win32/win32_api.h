#pragma once
// The operating-system calls of the Windows variant, in standard C++ types
// only (no Qt, no <windows.h>). Two implementations serve it:
//   - native/: the Win32 one, compiled for Windows (mingw-w64) and tested
//     under Wine;
//   - simulated/: a stand-in for Linux builds, so that the Windows variant's
//     logic runs in our tests (typed registry with a journal, real child
//     processes, WMI tables, fault switches).
// The client reaches this layer only through its Qt adapter
// (platform/windows/windows_system.h).
//
// Calls may block (WMI, waiting for a process); the client makes them off
// its UI thread. Every call is safe from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace win32 {

enum class Hive { currentUser, localMachine };

// A registry value as the client uses them: REG_DWORD (a 32-bit number) or
// REG_SZ (text). Values of other types read as absent.
using RegistryValue = std::variant<std::uint32_t, std::wstring>;

// A Win32 error code as GetLastError or the registry functions give it; 0 is success.
using ErrorCode = std::uint32_t;

struct ProcessStart {
    // Full path of the program: the only file that may run (never searched for).
    std::wstring applicationPath;
    // The command line the program sees, its own path quoted first.
    std::wstring commandLine;
    // Variables added to (or replacing those of) a copy of this process's
    // environment, given to the child alone; this process's own environment
    // is not changed.
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    // CREATE_NEW_CONSOLE: the child gets a console of its own (so that it can
    // receive Ctrl+C there).
    bool newConsole = false;
    // STARTF_USESHOWWINDOW with SW_HIDE.
    bool hidden = true;
};

// An open handle to a process. Destroying it closes the handle; the process
// runs on. Because the handle stays valid after the process ended, a process
// id reused by the system is never mistaken for it.
class Process {
public:
    virtual ~Process() = default;
    virtual std::uint32_t id() const = 0;
    // Waits up to `timeoutMs` (0 only looks) for the process to end; true once it has.
    virtual bool waitForExit(int timeoutMs) = 0;
    // The exit code once the process has ended.
    virtual std::optional<std::uint32_t> exitCode() = 0;
    // TerminateProcess; true when it was ended (or had already ended).
    virtual bool terminate(std::uint32_t exitCode) = 0;
};

struct CreateResult {
    std::unique_ptr<Process> process; // null on failure
    ErrorCode error = 0;              // GetLastError when process is null
};

// What the console steps of a Ctrl+C did, for the operation log.
struct CtrlCReport {
    bool freeConsole = false;      // FreeConsole before attaching
    bool ignoreCtrlC = false;      // SetConsoleCtrlHandler(NULL, TRUE): this process ignores the event
    bool attached = false;         // AttachConsole(id)
    bool libraryFound = false;     // the Ctrl+C library and its export native_send_ctrl_c were loaded
    bool sent = false;             // Ctrl+C delivered (by the library, else by the console's own event)
    bool freeConsoleAgain = false; // FreeConsole after sending (only when attached)
    bool restoreCtrlC = false;     // SetConsoleCtrlHandler(NULL, FALSE)
};

using WmiValue = std::variant<std::monostate, std::int64_t, std::wstring>;
// One object of a WMI answer: the requested properties, under the names as requested.
using WmiRow = std::map<std::wstring, WmiValue>;

// A failing COM or WMI step, with its HRESULT.
class WmiError : public std::runtime_error {
public:
    WmiError(const std::string &step, std::int32_t hresult);
    std::int32_t hresult() const { return m_hresult; }

private:
    std::int32_t m_hresult;
};

class Api {
public:
    virtual ~Api() = default;

    // ---- Registry ----
    // Opens (creating when missing) `subkey` of `hive` and sets value `name`
    // ("" = the key's default value) with its own type: REG_DWORD with 4 bytes,
    // or REG_SZ with the UTF-16 text and its terminating zero.
    virtual ErrorCode setRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name,
                                       const RegistryValue &value) = 0;
    virtual std::optional<RegistryValue> registryValue(Hive hive, const std::wstring &subkey,
                                                       const std::wstring &name) = 0;
    // Removes a value; a value or key that is not there counts as success.
    virtual ErrorCode deleteRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name) = 0;

    // ---- Processes ----
    virtual CreateResult createProcess(const ProcessStart &start) = 0;
    // Opens a running process (terminate, wait, query rights); null when it
    // is not there or cannot be opened.
    virtual std::unique_ptr<Process> openProcess(std::uint32_t id) = 0;
    // Delivers Ctrl+C to the console of process `id`: detach from any console,
    // ignore Ctrl+C in this process, attach to the process's console, call
    // `native_send_ctrl_c(id)` of the library at `libraryPath` (or, when the
    // library or its export is missing, raise the console's own Ctrl+C
    // event), detach, stop ignoring Ctrl+C. Calls are serialised: the console
    // belongs to the whole process.
    virtual CtrlCReport sendCtrlC(std::uint32_t id, const std::wstring &libraryPath) = 0;

    // ---- WMI (namespace root\cimv2) ----
    // Runs a WQL query and reads the named properties of every object
    // (property names match case-insensitively; rows use the names as given).
    // Throws WmiError.
    virtual std::vector<WmiRow> wmiQuery(const std::wstring &wql, const std::vector<std::wstring> &properties) = 0;

    // ---- Shell and files ----
    // The user's Desktop folder (the known-folder lookup); none when unknown.
    virtual std::optional<std::wstring> desktopFolder() = 0;
    // Writes a shell link at `linkPath` (replacing one there) to `target`
    // with the working directory `workingDirectory`.
    virtual bool createShortcut(const std::wstring &linkPath, const std::wstring &target,
                                const std::wstring &workingDirectory) = 0;
    // Full path of the running executable.
    virtual std::wstring executablePath() = 0;
    // The system directory (System32), where netsh lives.
    virtual std::wstring systemDirectory() = 0;

    // ---- Shipped libraries ----
    // `get_default_interface()` of the network library at `libraryPath`
    // (UTF-8 text); none when the library or its export is missing.
    virtual std::optional<std::string> defaultInterfaceName(const std::wstring &libraryPath) = 0;
};

// The implementation of this build: the Win32 one on Windows, the simulation elsewhere.
std::unique_ptr<Api> createSystemApi();

// File names the client relies on.
inline constexpr wchar_t coreImageName[] = L"trevo-core-windows-amd64.exe";
inline constexpr wchar_t ctrlCLibraryName[] = L"libNativeSendCtrlC.dll";
inline constexpr wchar_t networkLibraryName[] = L"rgeoip.dll";

// Quotes one command-line argument the way CommandLineToArgvW reads it back.
std::wstring quoteArgument(const std::wstring &argument);

} // namespace win32
