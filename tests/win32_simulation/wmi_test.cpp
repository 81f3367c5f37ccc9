// WMI in the simulation: the process and network-adapter tables, rows set by
// a test, the WQL it understands, and the error switch.

#include "simulation_support.h"

#include <csignal>
#include <cstdlib>

using namespace simulation_test;
using win32::WmiRow;
using win32::WmiValue;

namespace {

// Adds nothing to SimulationTest, so each test gets its own scratch folder, its own simulated API
// and the teardown that kills every child that API started.
class SimulatedWmi : public SimulationTest {};

std::vector<std::wstring> names(const std::vector<WmiRow> &rows, const std::wstring &property = L"Name")
{
    std::vector<std::wstring> result;
    for (const WmiRow &row : rows) {
        const auto it = row.find(property);
        result.push_back(it == row.end() ? L"<none>" : std::get<std::wstring>(it->second));
    }
    std::sort(result.begin(), result.end());
    return result;
}

TEST_F(SimulatedWmi, ProcessTableListsOnlyLiveChildrenOfThisObject)
{
    const auto core = writeScript(scratch.path() / "trevo-core-windows-amd64.exe", "exec sleep 60");
    // Three children: a script named like the core, a sleeper, and a shell that exits at once. The
    // shell has ended before the query, so it must not be listed.
    auto coreProcess = api.createProcess(startOf(core)).process;
    auto sleeper = startSleeper();
    auto ended = api.createProcess(startOf("/bin/sh", {L"-c", L"exit 0"})).process;
    ASSERT_TRUE(coreProcess && sleeper && ended);
    ASSERT_TRUE(ended->waitForExit(5000));
    // A second API object starts its own sleeper. The expected list has only one "sleep", so each
    // object lists only its own children.
    win32::SimulatedApi otherClient;
    auto notListed = otherClient.createProcess(startOf("/bin/sleep", {L"60"})).process;
    ASSERT_NE(notListed, nullptr);

    // Expects the sleeper and the core script, which is listed under its file name although it
    // execs sleep.
    const auto all = api.wmiQuery(L"select * from Win32_Process", {L"Name", L"ProcessId"});
    EXPECT_EQ(names(all), (std::vector<std::wstring>{L"sleep", L"trevo-core-windows-amd64.exe"}));

    // Keywords, class and pattern ignore case; properties keep the requested spelling.
    const auto cores = api.wmiQuery(L"SELECT  *  FROM win32_process WHERE Name LIKE 'TREVO-CORE%'",
                                    {L"processid", L"NAME", L"NoSuchProperty"});
    // Two of the three requested properties exist. The unknown one is left out of the row rather
    // than given an empty value, and each key keeps the caller's spelling.
    ASSERT_EQ(cores.size(), 1u);
    EXPECT_EQ(cores[0], (WmiRow{{L"processid", static_cast<std::int64_t>(coreProcess->id())},
                                {L"NAME", std::wstring(L"trevo-core-windows-amd64.exe")}}));

    // Once the core is terminated, the same pattern finds nothing, so the table follows process
    // state at query time.
    EXPECT_TRUE(coreProcess->terminate(1));
    EXPECT_TRUE(api.wmiQuery(L"select * from Win32_Process where name like 'trevo-core%'", {L"Name"}).empty());
}

TEST_F(SimulatedWmi, AdapterTableListsTheAdaptersOfLiveProcesses)
{
    auto dead = api.createProcess(startOf("/bin/sh", {L"-c", L"exit 0"})).process;
    ASSERT_NE(dead, nullptr);
    ASSERT_TRUE(dead->waitForExit(5000));
    auto owner = startSleeper();
    ASSERT_NE(owner, nullptr);
    const auto table = scratch.path() / "adapters.tsv";
    // Each line holds a process id, an adapter name and an interface index, separated by tabs. The
    // ended process's line and the malformed line must both be dropped, and the non-ASCII name
    // must survive conversion.
    writeFile(table, std::to_string(owner->id()) + "\tTrevo Tunnel\t17\n" + std::to_string(dead->id())
                         + "\tStale Tunnel\t9\n" + "garbage line\n" + std::to_string(owner->id()) + "\twintun ✓\t18\n");

    win32::SimulatedApi::Options options;
    options.adapterTableFile = table.string();
    win32::SimulatedApi withTable(options);
    // Rows set under a lower-case class name still answer the query's mixed-case class, and they
    // are listed together with the adapters from the file.
    withTable.setWmiTable(L"win32_networkadapter", {{{L"Name", std::wstring(L"Ethernet")}, {L"InterfaceIndex", std::int64_t{2}}}});

    const auto rows = withTable.wmiQuery(L"select * from Win32_NetworkAdapter", {L"Name", L"InterfaceIndex"});
    EXPECT_EQ(names(rows), (std::vector<std::wstring>{L"Ethernet", L"Trevo Tunnel", L"wintun ✓"}));
    // 'trevo%' matches Trevo Tunnel but not wintun, which leaves one row with index 17.
    const auto tunnel = withTable.wmiQuery(L"select * from Win32_NetworkAdapter where name like 'trevo%'", {L"InterfaceIndex"});
    ASSERT_EQ(tunnel.size(), 1u);
    EXPECT_EQ(tunnel[0], (WmiRow{{L"InterfaceIndex", WmiValue(std::int64_t{17})}}));

    // Without a file in the options, the stand-in core's variable names it.
    ASSERT_EQ(::setenv("TREVO_STANDIN_ADAPTER_TABLE", table.c_str(), 1), 0);
    // This API was built without a file option, so it reads the variable. The variable is removed
    // right after the query so that later tests see no table.
    const auto fromEnvironment = api.wmiQuery(L"select * from Win32_NetworkAdapter", {L"Name"});
    ::unsetenv("TREVO_STANDIN_ADAPTER_TABLE");
    EXPECT_EQ(names(fromEnvironment), (std::vector<std::wstring>{L"Trevo Tunnel", L"wintun ✓"}));

    // The adapters go with the process that made them.
    EXPECT_TRUE(owner->terminate(1));
    // With the owner gone, only the row set by the test remains.
    EXPECT_EQ(names(withTable.wmiQuery(L"select * from Win32_NetworkAdapter", {L"Name"})),
              (std::vector<std::wstring>{L"Ethernet"}));
}

TEST_F(SimulatedWmi, SetRowsAnswerOtherClassesAndUnknownQueriesGiveNothing)
{
    api.setWmiTable(L"Win32_BaseBoard", {{{L"SerialNumber", std::wstring(L"BB-1")}, {L"Product", std::wstring(L"X570")}}});
    api.setWmiTable(L"Win32_Process", {{{L"Name", std::wstring(L"explorer.exe")}, {L"ProcessId", std::int64_t{4242}}}});

    EXPECT_EQ(api.wmiQuery(L"select * from Win32_BaseBoard", {L"serialnumber", L"Manufacturer"}),
              (std::vector<WmiRow>{{{L"serialnumber", std::wstring(L"BB-1")}}}));
    // LIKE ignores case here, and on the next query '_' stands for any one character.
    EXPECT_EQ(names(api.wmiQuery(L"select * from Win32_Process where name like 'EXPLORER.EXE'", {L"Name"})),
              (std::vector<std::wstring>{L"explorer.exe"}));
    EXPECT_EQ(names(api.wmiQuery(L"select * from Win32_Process where name like 'expl_rer%'", {L"Name"})),
              (std::vector<std::wstring>{L"explorer.exe"}));

    // Setting a class again replaces its rows.
    api.setWmiTable(L"WIN32_BASEBOARD", {});
    EXPECT_TRUE(api.wmiQuery(L"select * from Win32_BaseBoard", {L"SerialNumber"}).empty());

    // Each query is outside the understood form: a column list instead of *, no class, a delete,
    // an equals test, an extra condition, a bracket set, and an unclosed quote. Each gives an
    // empty result rather than an error.
    for (const std::wstring query : {L"select Name from Win32_Process", L"select * from", L"delete from Win32_Process",
                                     L"select * from Win32_Process where ProcessId = 4242",
                                     L"select * from Win32_Process where name like 'explorer.exe' and x",
                                     L"select * from Win32_Process where name like '[e]xplorer%'",
                                     L"select * from Win32_Process where name like 'unterminated"}) {
        SCOPED_TRACE(win32::simulated::toUtf8(query));
        EXPECT_TRUE(api.wmiQuery(query, {L"Name"}).empty());
    }
}

TEST_F(SimulatedWmi, ErrorFaultThrowsWithItsHresult)
{
    api.setWmiTable(L"Win32_BaseBoard", {{{L"SerialNumber", std::wstring(L"BB-1")}}});
    // The unsigned constant is cast to the signed 32-bit type that hresult() returns.
    const std::int32_t accessDenied = static_cast<std::int32_t>(0x80041003u);
    api.setFaults(faultsWhere([&](auto &f) { f.wmiError = accessDenied; }));
    try {
        api.wmiQuery(L"select * from Win32_BaseBoard", {L"SerialNumber"});
        ADD_FAILURE() << "no WmiError";
    } catch (const win32::WmiError &error) {
        EXPECT_EQ(error.hresult(), accessDenied);
        EXPECT_NE(std::string(error.what()).find("ExecQuery"), std::string::npos);
    }
    // Clearing the faults restores normal answers, and the set row survived the failed query.
    api.setFaults({});
    EXPECT_EQ(api.wmiQuery(L"select * from Win32_BaseBoard", {L"SerialNumber"}).size(), 1u);
}

} // namespace
