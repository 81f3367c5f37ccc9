// Starting the core as the client does: the full path is the only program
// that may run, the environment block goes to the child alone, and the
// handle outlives the process.

#include "win32_test_support.h"

#include <windows.h>

namespace {

using namespace win32test;

std::optional<std::wstring> ownVariable(const wchar_t *name)
{
    std::wstring value(32767, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    value.resize(length);
    return value;
}

struct CommandLineCase {
    const char *name;
    bool quoted;
};

// With an unquoted command line the path "<temp>\my dir\..." reads as
// "<temp>\my" plus arguments: only the application name keeps the decoy
// "<temp>\my.exe" from running.
TEST(Process, RunsExactlyThePathGivenWithItsOwnEnvironment)
{
    auto api = win32::createSystemApi();
    const auto profileBefore = ownVariable(L"USERPROFILE");
    ASSERT_TRUE(profileBefore);
    for (const CommandLineCase c : {CommandLineCase{"quoted", true}, CommandLineCase{"unquoted", false}}) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        InstalledCore core(temp.path());
        core.writeConfig();
        std::filesystem::copy_file(buildFolder() / L"win32-test-decoy.exe", temp.path() / L"my.exe");

        win32::ProcessStart start = core.start();
        if (!c.quoted)
            start.commandLine = core.program().wstring() + L" --flag";
        // Names match without regard to case: this replaces USERPROFILE.
        start.environment = {{L"UserProfile", core.profile().wstring()},
                             {L"NORVALE_ENCRYPT_PWD", L"FALSE"},
                             {L"NORVALE_ENCRYPT_PWD_KEY", L"k\u00e9y"}};
        auto created = api->createProcess(start);
        ASSERT_TRUE(created.process) << created.error;
        ProcessReaper reaper{created.process};

        const auto record = core.waitForRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["pid"], created.process->id());
        EXPECT_EQ((*record)["commandLine"], utf8(start.commandLine));
        if (c.quoted) {
            EXPECT_EQ(start.commandLine.front(), L'"');
            EXPECT_EQ((*record)["arguments"][0], utf8(core.program().wstring()));
        }
        EXPECT_EQ((*record)["environment"]["USERPROFILE"], utf8(core.profile().wstring()));
        EXPECT_EQ((*record)["environment"]["NORVALE_ENCRYPT_PWD"], "FALSE");
        EXPECT_EQ((*record)["environment"]["NORVALE_ENCRYPT_PWD_KEY"], utf8(L"k\u00e9y"));
        EXPECT_EQ((*record)["config"], "read");
        EXPECT_EQ((*record)["listening"], true);

        EXPECT_FALSE(std::filesystem::exists(temp.path() / L"my.exe.ran")) << "the decoy ran";
        EXPECT_EQ(ownVariable(L"USERPROFILE"), profileBefore);
        EXPECT_EQ(ownVariable(L"NORVALE_ENCRYPT_PWD"), std::nullopt);
        EXPECT_EQ(ownVariable(L"NORVALE_ENCRYPT_PWD_KEY"), std::nullopt);

        EXPECT_TRUE(created.process->terminate(9));
        ASSERT_TRUE(created.process->waitForExit(10000));
        EXPECT_EQ(created.process->exitCode(), 9u);
    }
}

TEST(Process, MissingProgramGivesTheSystemError)
{
    auto api = win32::createSystemApi();
    TempFolder temp;
    win32::ProcessStart start;
    start.applicationPath = (temp.path() / L"no such.exe").wstring();
    start.commandLine = win32::quoteArgument(start.applicationPath);
    const auto created = api->createProcess(start);
    EXPECT_FALSE(created.process);
    EXPECT_EQ(created.error, static_cast<win32::ErrorCode>(ERROR_FILE_NOT_FOUND));
}

TEST(Process, HandlesOfEndedAndRunningProcesses)
{
    auto api = win32::createSystemApi();
    TempFolder temp;
    InstalledCore core(temp.path());

    // Without a configuration the core records and ends with 2 at once.
    auto created = api->createProcess(core.start());
    ASSERT_TRUE(created.process) << created.error;
    ASSERT_TRUE(created.process->waitForExit(15000));
    EXPECT_EQ(created.process->exitCode(), 2u);
    EXPECT_TRUE(created.process->terminate(1)) << "an ended process counts as ended";
    EXPECT_EQ(created.process->exitCode(), 2u);
    const auto record = core.waitForRecord(0);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["config"], "missing");
    EXPECT_EQ((*record)["listening"], false);
    // Opened while our handle keeps the ended process's object alive, so its
    // id cannot have gone to another process yet.
    if (auto reopened = api->openProcess(created.process->id())) {
        EXPECT_TRUE(reopened->waitForExit(0));
        EXPECT_EQ(reopened->exitCode(), 2u);
    }
    created.process.reset();

    core.writeConfig();
    auto running = core.run(*api);
    ASSERT_TRUE(running);
    ProcessReaper reaper{running};
    auto opened = api->openProcess(running->id());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id(), running->id());
    EXPECT_FALSE(opened->waitForExit(0));
    EXPECT_EQ(opened->exitCode(), std::nullopt);
    EXPECT_TRUE(opened->terminate(5));
    ASSERT_TRUE(running->waitForExit(10000)); // the other handle sees the same process end
    EXPECT_EQ(running->exitCode(), 5u);
}

} // namespace
