// WMI queries through the Win32 layer, as the client finds a core left running.

#include "win32_test_support.h"

namespace {

using namespace win32test;

TEST(Wmi, FindsTheRunningCoreByName)
{
    auto api = win32::createSystemApi();
    TempFolder temp;
    InstalledCore core(temp.path());
    core.writeConfig();
    auto process = core.run(*api);
    ASSERT_TRUE(process);
    ProcessReaper reaper{process};

    const std::wstring queries[] = {
        L"select * from Win32_Process",
        L"select Name, ProcessId from Win32_Process where Name like 'trevo-core-windows-%'",
    };
    for (const auto &query : queries) {
        SCOPED_TRACE(utf8(query));
        // Lower-case names on purpose: they match case-insensitively and come back as asked.
        const auto rows = api->wmiQuery(query, {L"name", L"processId", L"NoSuchProperty"});
        ASSERT_FALSE(rows.empty());
        bool found = false;
        for (const auto &row : rows) {
            ASSERT_EQ(row.size(), 3u);
            ASSERT_TRUE(std::holds_alternative<std::wstring>(row.at(L"name")));
            ASSERT_TRUE(std::holds_alternative<std::int64_t>(row.at(L"processId")));
            EXPECT_TRUE(std::holds_alternative<std::monostate>(row.at(L"NoSuchProperty")));
            if (std::get<std::wstring>(row.at(L"name")) == win32::coreImageName
                && std::get<std::int64_t>(row.at(L"processId")) == process->id())
                found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST(Wmi, QueryMatchingNothingGivesNoRows)
{
    auto api = win32::createSystemApi();
    EXPECT_TRUE(api->wmiQuery(L"select * from Win32_Process where Name = 'trevo-no-such-process.exe'", {L"Name"}).empty());
}

// (Wine answers a query of an unknown class with no rows rather than an error.)
TEST(Wmi, FailingQueryThrowsWithItsResult)
{
    auto api = win32::createSystemApi();
    for (const wchar_t *query : {L"this is not WQL", L"select from where"}) {
        SCOPED_TRACE(utf8(query));
        try {
            api->wmiQuery(query, {L"Name"});
            ADD_FAILURE() << "no error";
        } catch (const win32::WmiError &error) {
            EXPECT_LT(error.hresult(), 0) << error.what();
        }
    }
}

} // namespace
