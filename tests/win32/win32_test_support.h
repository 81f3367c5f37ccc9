#pragma once
// Helpers of the Win32 layer's tests (run under Wine): temporary folders, the
// stand-in core installed under the core's file name, and reading its record.

#include "platform/windows/win32/win32_api.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace win32test {

std::string utf8(const std::wstring &text);
std::wstring wide(const std::string &text);

// The folder of the test executable, where the build puts the stand-ins.
std::filesystem::path buildFolder();

// A fresh folder under the user's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A loopback port nothing listens on right now.
int freeLoopbackPort();

std::optional<nlohmann::json> readJson(const std::filesystem::path &file);
void writeText(const std::filesystem::path &file, const std::string &text);

// Ends a process a test started if it is still running, so no case leaves one behind.
struct ProcessReaper {
    std::unique_ptr<win32::Process> &process;
    ~ProcessReaper();
};

// The stand-in core copied to "<temp>\my dir\trevo-core-windows-amd64.exe"
// (a folder name with a space), its profile at "<temp>\profile".
class InstalledCore {
public:
    explicit InstalledCore(const std::filesystem::path &root);

    const std::filesystem::path &program() const { return m_program; }
    const std::filesystem::path &profile() const { return m_profile; }
    std::filesystem::path configFolder() const { return m_profile / ".config" / "trevo"; }

    // config.yaml with a free mixed port (so the core keeps running), and the control file.
    void writeConfig();
    void writeControl(const nlohmann::json &control);

    // How the client starts it: full path, quoted command line, USERPROFILE for the child alone, own console.
    win32::ProcessStart start() const;
    // The core's record once it has written one; none after `timeoutMs`.
    std::optional<nlohmann::json> waitForRecord(int timeoutMs = 15000) const;

    // Starts the core and waits until it listens; fails the test otherwise.
    std::unique_ptr<win32::Process> run(win32::Api &api) const;

private:
    std::filesystem::path m_program;
    std::filesystem::path m_profile;
};

} // namespace win32test
