// Ctrl+C to the core's console, the way the client stops its core. The test
// process itself must come through each send unharmed (it is on the core's
// console for a moment and the event reaches every process there).

#include "win32_test_support.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <windows.h>

namespace {

using namespace win32test;

struct LibraryCase {
    const char *name;
    std::filesystem::path library; // relative to the build folder
    bool libraryFound;
};

TEST(CtrlC, StopsTheCoreThroughTheLibraryOrTheConsoleEvent)
{
    auto api = win32::createSystemApi();
    const LibraryCase cases[] = {
        {"stand-in library", win32::ctrlCLibraryName, true},
        {"library missing", L"missing\\libNativeSendCtrlC.dll", false},
        {"export missing", win32::networkLibraryName, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        InstalledCore core(temp.path());
        core.writeConfig();
        auto process = core.run(*api);
        ASSERT_TRUE(process);
        ProcessReaper reaper{process};

        const auto report = api->sendCtrlC(process->id(), (buildFolder() / c.library).wstring());
        EXPECT_TRUE(report.ignoreCtrlC);
        EXPECT_TRUE(report.attached);
        EXPECT_EQ(report.libraryFound, c.libraryFound);
        EXPECT_TRUE(report.sent);
        EXPECT_TRUE(report.freeConsoleAgain);
        EXPECT_TRUE(report.restoreCtrlC);
        ASSERT_TRUE(process->waitForExit(5000)) << "the core did not stop";
        EXPECT_EQ(process->exitCode(), 0u); // its own orderly exit, not a termination
    }
    // Any echo of the events reaching this process late must be harmless too.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

TEST(CtrlC, CoreIgnoringItIsEndedByTerminate)
{
    auto api = win32::createSystemApi();
    TempFolder temp;
    InstalledCore core(temp.path());
    core.writeConfig();
    core.writeControl({{"ignoreCtrlC", true}});
    auto process = core.run(*api);
    ASSERT_TRUE(process);
    ProcessReaper reaper{process};

    const auto report = api->sendCtrlC(process->id(), (buildFolder() / win32::ctrlCLibraryName).wstring());
    EXPECT_TRUE(report.attached);
    EXPECT_TRUE(report.sent);
    EXPECT_FALSE(process->waitForExit(2000)) << "the core was to ignore Ctrl+C";
    EXPECT_TRUE(process->terminate(7));
    ASSERT_TRUE(process->waitForExit(5000));
    EXPECT_EQ(process->exitCode(), 7u);
}

TEST(CtrlC, ProcessWithoutConsoleIsNotAttached)
{
    auto api = win32::createSystemApi();
    TempFolder temp;
    InstalledCore core(temp.path());
    auto created = api->createProcess(core.start()); // no configuration: it ends at once
    ASSERT_TRUE(created.process);
    ASSERT_TRUE(created.process->waitForExit(15000));

    const auto report = api->sendCtrlC(created.process->id(), (buildFolder() / win32::ctrlCLibraryName).wstring());
    EXPECT_FALSE(report.attached);
    EXPECT_FALSE(report.libraryFound);
    EXPECT_FALSE(report.sent);
    EXPECT_FALSE(report.freeConsoleAgain);
    EXPECT_TRUE(report.ignoreCtrlC);
    EXPECT_TRUE(report.restoreCtrlC);
}

} // namespace

namespace {

std::atomic<int> ctrlCSeen{0};

BOOL WINAPI observeCtrlC(DWORD event)
{
    if (event == CTRL_C_EVENT)
        ++ctrlCSeen;
    return FALSE; // passed on to the handlers registered before
}

// After a send this process listens to Ctrl+C again, but the event it raised
// on the core's console may still be on its way here: it must not end us.
TEST(CtrlC, LateEchoInThisProcessIsSwallowed)
{
    auto api = win32::createSystemApi();
    api->sendCtrlC(0xFFFFFFF0u, (buildFolder() / win32::ctrlCLibraryName).wstring()); // no such process

    // Stand in for the echo: a console of our own and Ctrl+C raised on it.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    ASSERT_TRUE(AllocConsole());
    SetConsoleCtrlHandler(observeCtrlC, TRUE);
    ctrlCSeen = 0;
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 100 && ctrlCSeen == 0; ++i)
        Sleep(20);
    Sleep(200); // time for the default handler to end the process, were it reached
    SetConsoleCtrlHandler(observeCtrlC, FALSE);
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    EXPECT_EQ(ctrlCSeen, 1) << "the event never came, so this proves nothing";
}

} // namespace
