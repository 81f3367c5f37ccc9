// Real children of the simulation: what runs (and what never does), their
// arguments and environment, exit codes shared by every handle, waiting,
// reaping, and errors of CreateProcess.

#include "simulation_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

using namespace simulation_test;
using namespace std::chrono_literals;

namespace {

// True once `pid` is neither running nor a zombie of ours. Looks without
// reaping (WNOWAIT), so that it sees what the simulation did.
bool reaped(std::uint32_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

class SimulatedProcesses : public SimulationTest {};

TEST_F(SimulatedProcesses, RunsTheQuotedPathWithWindowsArgumentsAndItsOwnEnvironment)
{
    const auto parent = scratch.path();
    std::filesystem::create_directory(parent / "my dir");
    const auto record = parent / "record.txt";
    const auto decoyRan = parent / "decoy-ran";
    // A path cut at its space would name this file: it must never run.
    writeScript(parent / "my", "touch '" + decoyRan.string() + "'");
    const auto program = writeScript(parent / "my dir" / "record args",
                                     "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + record.string() + "'\n"
                                     "printf 'var=%s\\n' \"$TREVO_SIM_VAR\" >> '" + record.string() + "'\n"
                                     "printf 'home=%s\\n' \"$HOME\" >> '" + record.string() + "'\n"
                                     "exit 7");

    ASSERT_EQ(std::getenv("TREVO_SIM_VAR"), nullptr);
    win32::ProcessStart start = startOf(program, {L"plain", L"with space", L"quo\"te", L"C:\\dir\\", L"ünï"});
    start.environment = {{L"TREVO_SIM_VAR", L"from parent ✓"}, {L"HOME", L"/simulated/home"}};
    start.newConsole = true;
    const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";

    auto result = api.createProcess(start);
    ASSERT_NE(result.process, nullptr) << "error " << result.error;
    ASSERT_TRUE(result.process->waitForExit(10000));
    EXPECT_EQ(result.process->exitCode(), 7u);

    EXPECT_EQ(readFile(record), "[plain]\n[with space]\n[quo\"te]\n[C:\\dir\\]\n[ünï]\nvar=from parent ✓\n"
                                "home=/simulated/home\n");
    EXPECT_FALSE(std::filesystem::exists(decoyRan));
    EXPECT_EQ(std::getenv("TREVO_SIM_VAR"), nullptr);
    EXPECT_EQ(std::string(std::getenv("HOME") ? std::getenv("HOME") : ""), homeBefore);

    const auto journal = api.startJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].applicationPath, start.applicationPath);
    EXPECT_EQ(journal[0].commandLine, start.commandLine);
    EXPECT_EQ(journal[0].environment, start.environment);
    EXPECT_TRUE(journal[0].newConsole);
    EXPECT_TRUE(journal[0].hidden);
}

TEST_F(SimulatedProcesses, FailsAsCreateProcessWhenTheProgramCannotRun)
{
    const auto notExecutable = scratch.path() / "plain.txt";
    writeFile(notExecutable, "#!/bin/sh\nexit 0\n");
    struct Case {
        std::wstring applicationPath;
        win32::ErrorCode error;
    };
    const std::vector<Case> cases{
        {wide(scratch.path() / "missing.exe"), 2},
        {wide(notExecutable), 5},
        {wide(scratch.path()), 5},
        {L"sh", 2}, // only the given path runs: PATH is never searched
        {L"", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(win32::simulated::toUtf8(c.applicationPath));
        win32::ProcessStart start;
        start.applicationPath = c.applicationPath;
        start.commandLine = L"sh -c \"exit 0\"";
        const auto result = api.createProcess(start);
        EXPECT_EQ(result.process, nullptr);
        EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(api.startJournal().size(), cases.size());
}

TEST_F(SimulatedProcesses, EveryHandleSeesTheSameExitCodeWhicheverReapedIt)
{
    const auto gate = scratch.path() / "go";
    const auto program = writeScript(scratch.path() / "waits", "while [ ! -e '" + gate.string() + "' ]; do sleep 0.02; done\nexit 3");
    auto started = api.createProcess(startOf(program));
    ASSERT_NE(started.process, nullptr);
    auto opened = api.openProcess(started.process->id());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->id(), started.process->id());
    EXPECT_EQ(started.process->exitCode(), std::nullopt);
    EXPECT_EQ(opened->exitCode(), std::nullopt);

    writeFile(gate, "");
    ASSERT_TRUE(opened->waitForExit(10000)); // this handle reaps
    EXPECT_EQ(opened->exitCode(), 3u);
    EXPECT_EQ(started.process->exitCode(), 3u);
    EXPECT_TRUE(started.process->waitForExit(0));
    EXPECT_TRUE(reaped(started.process->id()));
    // Ended: terminating changes nothing, and the id opens nothing any more.
    EXPECT_TRUE(started.process->terminate(99));
    EXPECT_EQ(opened->exitCode(), 3u);
    EXPECT_EQ(api.openProcess(started.process->id()), nullptr);
}

TEST_F(SimulatedProcesses, TerminateGivesItsCodeAndOtherSignalsGive128PlusTheSignal)
{
    auto first = startSleeper();
    auto second = startSleeper();
    ASSERT_TRUE(first && second);
    auto other = api.openProcess(first->id());
    ASSERT_NE(other, nullptr);

    EXPECT_TRUE(other->terminate(1234));
    EXPECT_EQ(first->exitCode(), 1234u); // known at once, as after TerminateProcess
    EXPECT_TRUE(reaped(first->id()));

    ASSERT_EQ(::kill(static_cast<pid_t>(second->id()), SIGTERM), 0);
    ASSERT_TRUE(second->waitForExit(10000));
    EXPECT_EQ(second->exitCode(), 128u + SIGTERM);
}

TEST_F(SimulatedProcesses, WaitForExitWaitsUpToItsTimeoutAndReturnsWhenTheProcessEnds)
{
    auto sleeper = startSleeper();
    ASSERT_NE(sleeper, nullptr);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleeper->waitForExit(0));
    EXPECT_LT(secondsSince(begin), 1.0);
    begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleeper->waitForExit(400));
    EXPECT_GE(secondsSince(begin), 0.38);
    EXPECT_LT(secondsSince(begin), 3.0);

    auto shortLived = api.createProcess(startOf("/bin/sleep", {L"0.3"}));
    ASSERT_NE(shortLived.process, nullptr);
    begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(shortLived.process->waitForExit(20000));
    EXPECT_LT(secondsSince(begin), 5.0); // ended by the exit, long before the timeout
    EXPECT_EQ(shortLived.process->exitCode(), 0u);

    // A wait from another thread ends when this one terminates the process.
    std::thread waiter([&] { EXPECT_TRUE(sleeper->waitForExit(20000)); });
    std::this_thread::sleep_for(100ms);
    auto killer = api.openProcess(sleeper->id());
    ASSERT_NE(killer, nullptr);
    EXPECT_TRUE(killer->terminate(5));
    waiter.join();
    EXPECT_EQ(sleeper->exitCode(), 5u);
}

TEST_F(SimulatedProcesses, EndedChildrenAreReapedByAnyLaterCall)
{
    auto result = api.createProcess(startOf("/bin/sh", {L"-c", L"exit 0"}));
    ASSERT_NE(result.process, nullptr);
    const std::uint32_t pid = result.process->id();
    result.process.reset(); // nobody waits on it

    // The child becomes a zombie; the next call of any kind reaps it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!reaped(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        api.systemDirectory();
    }
    EXPECT_TRUE(reaped(pid));
}

TEST_F(SimulatedProcesses, OpenProcessFindsAnyLiveProcessButNoEndedOne)
{
    auto self = api.openProcess(static_cast<std::uint32_t>(::getpid()));
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(self->waitForExit(0));
    EXPECT_EQ(self->exitCode(), std::nullopt);

    EXPECT_EQ(api.openProcess(0), nullptr);
    EXPECT_EQ(api.openProcess(0x7FFFFFF0u), nullptr);

    // A process the simulation did not start: ended by terminate, it reports the code.
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(stranger, 0);
    struct Reaper { // the fixture's cleanup knows only the simulation's children
        pid_t pid;
        ~Reaper()
        {
            if (pid <= 0)
                return;
            ::kill(pid, SIGKILL);
            int ignored = 0;
            ::waitpid(pid, &ignored, 0);
        }
    } reaper{stranger};
    auto handle = api.openProcess(static_cast<std::uint32_t>(stranger));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->terminate(77));
    EXPECT_TRUE(handle->waitForExit(5000));
    EXPECT_EQ(handle->exitCode(), 77u);
    int status = 0;
    ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    reaper.pid = -1;
    EXPECT_EQ(api.openProcess(static_cast<std::uint32_t>(stranger)), nullptr);
}

TEST_F(SimulatedProcesses, ChildrenOutliveTheObjectThatStartedThem)
{
    std::uint32_t pid = 0;
    {
        win32::SimulatedApi client;
        auto result = client.createProcess(startOf("/bin/sleep", {L"60"}));
        ASSERT_NE(result.process, nullptr);
        pid = result.process->id();
    }
    // A client started again finds the process and gets its real exit code.
    auto again = api.openProcess(pid);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->waitForExit(100));
    api.terminateAllChildren();
    EXPECT_TRUE(again->waitForExit(0));
    EXPECT_EQ(again->exitCode(), 128u + SIGKILL);
    EXPECT_TRUE(reaped(pid));
}

} // namespace
