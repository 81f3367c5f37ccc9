#pragma once
// Helpers for the tests of the Linux simulation of the Windows system layer:
// a scratch folder, small shell scripts to run as children, and a fixture
// that kills whatever a test started.

#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/win32/simulated/text_conversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace simulation_test {

// A fresh folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trevo-win32-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::filesystem::path path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::wstring wide(const std::filesystem::path &path)
{
    return win32::simulated::fromUtf8(path.string());
}

inline void writeFile(const std::filesystem::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An executable /bin/sh script with `body`.
inline std::filesystem::path writeScript(const std::filesystem::path &path, const std::string &body)
{
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                                           | std::filesystem::perms::group_exec);
    return path;
}

// Start information for `program` with `arguments`, quoted as the client does.
inline win32::ProcessStart startOf(const std::filesystem::path &program, const std::vector<std::wstring> &arguments = {})
{
    win32::ProcessStart start;
    start.applicationPath = wide(program);
    start.commandLine = win32::quoteArgument(start.applicationPath);
    for (const std::wstring &argument : arguments)
        start.commandLine += L" " + win32::quoteArgument(argument);
    return start;
}

// Faults with one change, e.g. faultsWhere([](auto &f) { f.netshExitCode = 1; }).
template <typename Change>
win32::SimulatedFaults faultsWhere(Change change)
{
    win32::SimulatedFaults faults;
    change(faults);
    return faults;
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SimulationTest : public ::testing::Test {
protected:
    void TearDown() override { api.terminateAllChildren(); }

    // A child that runs until stopped.
    std::unique_ptr<win32::Process> startSleeper()
    {
        auto result = api.createProcess(startOf("/bin/sleep", {L"60"}));
        if (!result.process)
            ADD_FAILURE() << "sleep did not start: error " << result.error;
        return std::move(result.process);
    }

    ScratchFolder scratch;
    win32::SimulatedApi api;
};

} // namespace simulation_test
