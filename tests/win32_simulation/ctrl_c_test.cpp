// Ctrl+C in the simulation: SIGINT to a child we started, the console
// steps reported as Windows takes them, and the journal of calls.

#include "simulation_support.h"

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace simulation_test;

namespace {

class SimulatedCtrlC : public SimulationTest {};

TEST_F(SimulatedCtrlC, StopsAChildThatHandlesItAndNotOneThatIgnoresIt)
{
    // One child handles SIGINT by default and should stop, the other ignores it and should
    // survive.
    auto stops = startSleeper();
    // `exec` keeps the ignored SIGINT and leaves no grandchild behind.
    const auto ready = scratch.path() / "trap set";
    const auto program = writeScript(scratch.path() / "ignores ctrl-c",
                                      "trap '' INT\ntouch '" + ready.string() + "'\nexec sleep 60");
    auto survives = api.createProcess(startOf(program)).process;
    ASSERT_TRUE(stops && survives);
    // The trap must be set before SIGINT arrives, or the shell would die from the default action;
    // the marker file shows the trap is in place, polled every 10 ms for up to 10 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready));

    // Each report field is one console step in the order Windows takes them; for a live child we
    // started, every step succeeds.
    const auto report = api.sendCtrlC(stops->id(), L"C:\\Trevo\\libNativeSendCtrlC.dll");
    EXPECT_TRUE(report.freeConsole);
    EXPECT_TRUE(report.ignoreCtrlC);
    EXPECT_TRUE(report.attached);
    EXPECT_TRUE(report.libraryFound);
    EXPECT_TRUE(report.sent);
    EXPECT_TRUE(report.freeConsoleAgain);
    EXPECT_TRUE(report.restoreCtrlC);
    ASSERT_TRUE(stops->waitForExit(5000));
    // A child killed by SIGINT reports 128 plus the signal number as its exit code.
    EXPECT_EQ(stops->exitCode(), 128u + SIGINT);

    const auto ignored = api.sendCtrlC(survives->id(), L"lib.dll");
    EXPECT_TRUE(ignored.attached);
    EXPECT_TRUE(ignored.sent);
    // Sending still succeeds, but the child ignores it, so a 700 ms wait times out and terminate
    // then sets exit code 42.
    EXPECT_FALSE(survives->waitForExit(700));
    EXPECT_TRUE(survives->terminate(42));
    EXPECT_EQ(survives->exitCode(), 42u);

    // The journals list every target id and library path in call order, whatever the outcome.
    EXPECT_EQ(api.ctrlCJournal(), (std::vector<std::uint32_t>{stops->id(), survives->id()}));
    EXPECT_EQ(api.ctrlCLibraryJournal(), (std::vector<std::wstring>{L"C:\\Trevo\\libNativeSendCtrlC.dll", L"lib.dll"}));
}

TEST_F(SimulatedCtrlC, MissingLibraryStillDeliversThroughTheConsoleEvent)
{
    auto child = startSleeper();
    ASSERT_NE(child, nullptr);
    // Even when the library is missing, the event is still attached, sent and delivered, and the
    // child still ends.
    api.setFaults(faultsWhere([](auto &f) { f.ctrlCLibraryMissing = true; }));
    const auto report = api.sendCtrlC(child->id(), L"C:\\Trevo\\libNativeSendCtrlC.dll");
    EXPECT_FALSE(report.libraryFound);
    EXPECT_TRUE(report.attached);
    EXPECT_TRUE(report.sent);
    EXPECT_TRUE(child->waitForExit(5000));
}

TEST_F(SimulatedCtrlC, ProcessesWeDidNotStartOrThatEndedAreNotAttached)
{
    auto ended = api.createProcess(startOf("/bin/sh", {L"-c", L"exit 0"})).process;
    ASSERT_NE(ended, nullptr);
    ASSERT_TRUE(ended->waitForExit(5000));

    // Our own process is alive but has no console of ours: a SIGINT there
    // would end this test run.
    for (const std::uint32_t id : {static_cast<std::uint32_t>(::getpid()), ended->id(), 0u}) {
        // Ids tried: our own process, a child that has already ended, and 0; the console is freed
        // and Ctrl+C restored, but nothing is attached or sent.
        SCOPED_TRACE(id);
        const auto report = api.sendCtrlC(id, L"lib.dll");
        EXPECT_TRUE(report.freeConsole);
        EXPECT_FALSE(report.attached);
        EXPECT_FALSE(report.sent);
        EXPECT_FALSE(report.freeConsoleAgain);
        EXPECT_TRUE(report.restoreCtrlC);
    }
    // Refused attempts are journalled too: one entry per id.
    EXPECT_EQ(api.ctrlCJournal().size(), 3u);
}

} // namespace
