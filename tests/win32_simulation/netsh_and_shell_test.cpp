// netsh never runs in the simulation; the shell, file and shipped-library
// calls answer from the options and the Linux system.

#include "simulation_support.h"

#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace simulation_test;

namespace {

class SimulatedNetsh : public SimulationTest {};

// The path is spelt in mixed case, yet it is still taken as netsh under the system directory and
// never run; its exit code comes from the faults.
TEST_F(SimulatedNetsh, IsJournalledAndEndsWithTheConfiguredExitCode)
{
    win32::ProcessStart start;
    start.applicationPath = L"c:\\windows\\SYSTEM32\\NETSH.EXE";
    start.commandLine = L"netsh interface ipv4 set dnsservers name=\"Trevo Tunnel\" static 10.0.0.1";
    api.setFaults(faultsWhere([](auto &f) { f.netshExitCode = 1; }));
    auto result = api.createProcess(start);
    ASSERT_NE(result.process, nullptr);
    // A zero timeout is enough because the simulated netsh has already ended when createProcess
    // returns.
    EXPECT_TRUE(result.process->waitForExit(0));
    EXPECT_EQ(result.process->exitCode(), 1u);
    EXPECT_EQ(api.openProcess(result.process->id()), nullptr); // never a real process

    // netshCannotStart makes createProcess fail with error 2, the same code a missing program
    // gives.
    api.setFaults(faultsWhere([](auto &f) { f.netshCannotStart = true; }));
    const auto failed = api.createProcess(start);
    EXPECT_EQ(failed.process, nullptr);
    EXPECT_EQ(failed.error, 2u);

    // The journal keeps both starts, including the one that failed.
    const auto journal = api.startJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].commandLine, start.commandLine);
    EXPECT_EQ(journal[1].applicationPath, start.applicationPath);
    EXPECT_EQ(api.systemDirectory(), L"C:\\Windows\\System32");
}

// The systemDirectory option moves where netsh is recognised.
TEST_F(SimulatedNetsh, FollowsTheConfiguredSystemDirectory)
{
    const auto systemFolder = scratch.path() / "System32";
    std::filesystem::create_directory(systemFolder);
    // A real netsh.exe there must still not run.
    const auto ran = scratch.path() / "ran";
    // If this script ever ran, it would create the "ran" file.
    writeScript(systemFolder / "netsh.exe", "touch '" + ran.string() + "'");
    win32::SimulatedApi::Options options;
    options.systemDirectory = wide(systemFolder);
    win32::SimulatedApi custom(options);
    EXPECT_EQ(custom.systemDirectory(), wide(systemFolder));

    // The backslash form with an upper-case name and the Linux path form are both recognised as
    // netsh; each ends at once with exit code 0.
    for (const std::wstring &path : {options.systemDirectory + L"\\NETSH.exe", wide(systemFolder / "netsh.exe")}) {
        auto result = custom.createProcess(startOf(std::filesystem::path(win32::simulated::toUtf8(path))));
        ASSERT_NE(result.process, nullptr);
        EXPECT_TRUE(result.process->waitForExit(0));
        EXPECT_EQ(result.process->exitCode(), 0u);
    }
    // The pause gives a wrongly started script time to create its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(ran));
    // The default system directory is not netsh's home any more: this runs nothing real and fails.
    EXPECT_EQ(custom.createProcess(startOf(std::filesystem::path("C:\\Windows\\System32\\netsh.exe"))).error, 2u);
}

// The shortcut is a small key=value text file; a second call replaces it in place.
TEST(SimulatedShell, ShortcutIsWrittenWholeAndReplaced)
{
    ScratchFolder scratch;
    win32::SimulatedApi api;
    const auto link = scratch.path() / "Trevo.lnk";
    ASSERT_TRUE(api.createShortcut(wide(link), L"/opt/trevo/trevo.exe", L"/opt/trevo"));
    EXPECT_EQ(readFile(link), "target=/opt/trevo/trevo.exe\nworkingDirectory=/opt/trevo\n");
    ASSERT_TRUE(api.createShortcut(wide(link), L"/opt/trevo ✓/trevo.exe", L"/opt/trevo ✓"));
    EXPECT_EQ(readFile(link), "target=/opt/trevo ✓/trevo.exe\nworkingDirectory=/opt/trevo ✓\n");
    // Exactly one entry in the folder means nothing else, such as a temporary file, is left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);

    // If the parent folder is missing the call fails, and it does not create the folder.
    EXPECT_FALSE(api.createShortcut(wide(scratch.path() / "no folder" / "Trevo.lnk"), L"/t", L"/w"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "no folder"));
}

// The desktopFolder option overrides the default; the HOME/Desktop default is checked only when
// HOME is set.
TEST(SimulatedShell, FoldersAndExecutablePath)
{
    win32::SimulatedApi::Options options;
    options.desktopFolder = L"/srv/desk top";
    EXPECT_EQ(win32::SimulatedApi(options).desktopFolder(), std::wstring(L"/srv/desk top"));

    win32::SimulatedApi api;
    const char *home = std::getenv("HOME");
    if (home) {
        EXPECT_EQ(api.desktopFolder(), wide(std::filesystem::path(home) / "Desktop"));
    }

    const std::wstring exe = api.executablePath();
    // The executable path is the canonical target of /proc/self/exe.
    EXPECT_EQ(exe, wide(std::filesystem::canonical("/proc/self/exe")));
    EXPECT_NE(exe.find(L"test_win32_simulation"), std::wstring::npos);
}

TEST(SimulatedShell, DefaultInterfaceFromOptionsRouteTableOrNone)
{
    ScratchFolder scratch;
    const auto routes = scratch.path() / "route";
    const std::string heading = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // Only rows with destination 00000000 are default routes; of wlan0 (metric 600) and eth0
    // (metric 100), the lower metric wins.
    writeFile(routes, heading + "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                          "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                          "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");

    win32::SimulatedApi::Options options;
    options.routeTableFile = routes.string();
    win32::SimulatedApi fromRoutes(options);
    EXPECT_EQ(fromRoutes.defaultInterfaceName(L"rgeoip.dll"), std::optional<std::string>("eth0"));

    // The same object gives a new answer after the file changes, so the table is read on each
    // call; with no default route there is no name.
    writeFile(routes, heading + "eth1\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");
    EXPECT_EQ(fromRoutes.defaultInterfaceName(L"rgeoip.dll"), std::nullopt);

    // defaultInterface takes precedence over the route table, but the networkLibraryMissing fault
    // still gives no name.
    options.defaultInterface = "trevo0";
    win32::SimulatedApi overridden(options);
    EXPECT_EQ(overridden.defaultInterfaceName(L"rgeoip.dll"), std::optional<std::string>("trevo0"));
    overridden.setFaults(faultsWhere([](auto &f) { f.networkLibraryMissing = true; }));
    EXPECT_EQ(overridden.defaultInterfaceName(L"rgeoip.dll"), std::nullopt);
}

} // namespace
