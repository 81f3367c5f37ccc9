/*
 * NativeApi overrides each Api member with direct system calls and is reached through
 * createSystemApi; it covers registry values, processes and console signals, WMI, shell folders
 * and shortcuts, and module paths.
 */
#pragma once
// win32::Api on the real Win32 calls. Its members live in one file per
// concern: native_registry.cpp, native_process.cpp, native_console.cpp,
// native_wmi.cpp, native_shell.cpp, native_library.cpp.

#include "platform/windows/win32/win32_api.h"

namespace win32 {

class NativeApi final : public Api {
public:
    ErrorCode setRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name,
                               const RegistryValue &value) override;
    std::optional<RegistryValue> registryValue(Hive hive, const std::wstring &subkey, const std::wstring &name) override;
    ErrorCode deleteRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name) override;

    CreateResult createProcess(const ProcessStart &start) override;
    std::unique_ptr<Process> openProcess(std::uint32_t id) override;
    // Tries the native_send_ctrl_c export of libraryPath first; without it, the event goes to the
    // whole attached console.
    CtrlCReport sendCtrlC(std::uint32_t id, const std::wstring &libraryPath) override;

    std::vector<WmiRow> wmiQuery(const std::wstring &wql, const std::vector<std::wstring> &properties) override;

    std::optional<std::wstring> desktopFolder() override;
    bool createShortcut(const std::wstring &linkPath, const std::wstring &target,
                        const std::wstring &workingDirectory) override;
    std::wstring executablePath() override;
    std::wstring systemDirectory() override;

    // Loads libraryPath and copies the text returned by its get_default_interface export; gives
    // nullopt when either the library or the text is missing.
    std::optional<std::string> defaultInterfaceName(const std::wstring &libraryPath) override;
};

} // namespace win32
