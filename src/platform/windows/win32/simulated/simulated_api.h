#pragma once
// The Linux stand-in for the Windows system layer, so that the Windows
// variant's logic runs for real in our tests: a typed registry with a
// journal (kept in a file when asked, to survive a restart of the client),
// real child processes, WMI tables, and switches that make each call fail as
// it can on Windows.
//
// Processes: the children are real Linux processes, tracked process-wide
// (see child_processes.h for exit codes). netsh never runs: its start is
// journalled and gives a process that has already ended. A destroyed
// SimulatedApi leaves its children running, as Windows does.

#include "platform/windows/win32/win32_api.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

namespace simulated {
struct ChildRecord;
class RegistryStore;
} // namespace simulated

struct SimulatedFaults {
    bool registryOpenFails = false;       // set/delete return ERROR_ACCESS_DENIED (5), reads give none
    bool registrySetFails = false;        // only set/delete fail (5); reads work
    std::optional<std::int32_t> wmiError; // every wmiQuery throws WmiError with this HRESULT
    bool ctrlCLibraryMissing = false;     // sendCtrlC: libraryFound false (the console-event fallback still delivers)
    bool networkLibraryMissing = false;   // defaultInterfaceName gives none
    bool netshCannotStart = false;        // createProcess of netsh fails (error 2)
    std::uint32_t netshExitCode = 0;      // exit code of a simulated netsh run
};

struct RegistryWrite {
    enum class Kind { set, remove } kind;
    Hive hive;
    std::wstring subkey, name;
    std::optional<RegistryValue> value; // the value set; none for a removal
    bool operator==(const RegistryWrite &) const = default;
};

// Declared outside SimulatedApi so that `Options options = {}` can default
// it (a nested class's member initialisers are not usable there).
struct SimulatedOptions {
    // "" = memory only; else typed JSON, read at construction, written
    // whole (temporary file + rename) on every change.
    std::string registryFile;
    // Lines "<pid>\t<name>\t<index>\n", read at every query; "" = the file
    // named by TREVO_STANDIN_ADAPTER_TABLE when set.
    std::string adapterTableFile;
    std::wstring desktopFolder; // "" = $HOME/Desktop
    std::wstring systemDirectory = L"C:\\Windows\\System32";
    // "" = the interface of the default route in `routeTableFile`.
    std::string defaultInterface;
    std::string routeTableFile = "/proc/net/route";
};

class SimulatedApi : public Api {
public:
    using Options = SimulatedOptions;

    explicit SimulatedApi(Options options = {});
    ~SimulatedApi() override; // leaves children running, as Windows does

    void setFaults(const SimulatedFaults &faults);
    SimulatedFaults faults() const;
    std::vector<RegistryWrite> registryJournal() const; // every successful set/delete, in order
    std::vector<ProcessStart> startJournal() const;     // every createProcess call, netsh included, in order
    std::vector<std::uint32_t> ctrlCJournal() const;    // ids passed to sendCtrlC
    std::vector<std::wstring> ctrlCLibraryJournal() const; // library paths passed to sendCtrlC
    // Rows a WMI class lists besides the ones the simulation makes itself
    // (replacing rows set before for that class), e.g. Win32_BaseBoard.
    void setWmiTable(const std::wstring &className, std::vector<WmiRow> rows);
    // Kills every process this layer started in this test process (by any
    // SimulatedApi, destroyed ones included) and reaps them: no process
    // outlives a test.
    void terminateAllChildren();

    ErrorCode setRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name,
                               const RegistryValue &value) override;
    std::optional<RegistryValue> registryValue(Hive hive, const std::wstring &subkey, const std::wstring &name) override;
    ErrorCode deleteRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name) override;

    CreateResult createProcess(const ProcessStart &start) override;
    std::unique_ptr<Process> openProcess(std::uint32_t id) override;
    CtrlCReport sendCtrlC(std::uint32_t id, const std::wstring &libraryPath) override;

    std::vector<WmiRow> wmiQuery(const std::wstring &wql, const std::vector<std::wstring> &properties) override;

    std::optional<std::wstring> desktopFolder() override;
    bool createShortcut(const std::wstring &linkPath, const std::wstring &target,
                        const std::wstring &workingDirectory) override;
    std::wstring executablePath() override;
    std::wstring systemDirectory() override;
    std::optional<std::string> defaultInterfaceName(const std::wstring &libraryPath) override;

private:
    bool isNetsh(const std::wstring &applicationPath) const;
    std::vector<WmiRow> processObjects();
    std::vector<WmiRow> adapterObjects() const;

    mutable std::mutex m_mutex; // never held while waiting on a process
    const Options m_options;
    SimulatedFaults m_faults;
    std::unique_ptr<simulated::RegistryStore> m_registry;
    std::vector<RegistryWrite> m_registryJournal;
    std::vector<ProcessStart> m_startJournal;
    std::vector<std::uint32_t> m_ctrlCJournal;
    std::vector<std::wstring> m_ctrlCLibraryJournal;
    std::vector<std::shared_ptr<simulated::ChildRecord>> m_children; // started here, for Win32_Process
    std::map<std::wstring, std::vector<WmiRow>> m_wmiTables;        // by folded class name
};

} // namespace win32
