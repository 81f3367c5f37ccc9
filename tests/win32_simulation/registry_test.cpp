// The simulated registry: typed values, Windows' case rules, the journal of
// writes, persistence across a restart, and the failure switches.

#include "simulation_support.h"

using win32::Hive;
using win32::RegistryValue;
using win32::RegistryWrite;
using win32::SimulatedApi;
using namespace simulation_test;

namespace {
// The run key and the client's key are shared by the tests below.
const std::wstring runKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring trevoKey = L"Software\\Trevo\\Client";

// Each case writes with one spelling and reads back with another case of key and name, including
// non-ASCII letters, and must get the same typed value.
TEST(SimulatedRegistry, KeepsTypesAndComparesNamesWithoutCase)
{
    struct Case {
        Hive hive;
        std::wstring writtenKey, writtenName;
        RegistryValue value;
        std::wstring readKey, readName;
    };
    // An empty name is the key's default value.
    const std::vector<Case> cases{
        {Hive::currentUser, runKey, L"Trevo", std::wstring(L"\"C:\\Program Files\\Trevo\\trevo.exe\" --autostart"),
         L"SOFTWARE\\microsoft\\windows\\currentversion\\run", L"TREVO"},
        {Hive::currentUser, trevoKey, L"proxyEnabled", std::uint32_t{1}, trevoKey, L"ProxyEnabled"},
        {Hive::localMachine, trevoKey, L"", std::wstring(L"default value"), L"software\\trevo\\client", L""},
        {Hive::currentUser, trevoKey, L"Größe", std::uint32_t{0xFFFFFFFF}, trevoKey, L"GRÖßE"},
        {Hive::currentUser, trevoKey, L"Ключ", std::wstring(L"значение ✓ 🚀"), L"SOFTWARE\\TREVO\\CLIENT", L"КЛЮЧ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(win32::simulated::toUtf8(c.writtenName));
        SimulatedApi api;
        // 0 is the success code of every registry call.
        ASSERT_EQ(api.setRegistryValue(c.hive, c.writtenKey, c.writtenName, c.value), 0u);
        EXPECT_EQ(api.registryValue(c.hive, c.readKey, c.readName), c.value);
        // The hives are kept apart: the same key and name in the other hive is absent.
        const Hive otherHive = c.hive == Hive::currentUser ? Hive::localMachine : Hive::currentUser;
        EXPECT_EQ(api.registryValue(otherHive, c.writtenKey, c.writtenName), std::nullopt);
    }
}

// The journal keeps every successful set and remove, with names spelt as given and no value for a
// remove.
TEST(SimulatedRegistry, ReplacesTypeAndJournalsEverySuccessfulWrite)
{
    SimulatedApi api;
    EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"port"), std::nullopt);
    ASSERT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"port", std::uint32_t{5}), 0u);
    // The same name with another type replaces the value: "5" is text now.
    ASSERT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"PORT", std::wstring(L"5")), 0u);
    EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"port"), RegistryValue(std::wstring(L"5")));
    // Removing a value that is there, then one that never was: both succeed.
    EXPECT_EQ(api.deleteRegistryValue(Hive::currentUser, trevoKey, L"Port"), 0u);
    // Removing a value that is not there is still reported as success and is journalled.
    EXPECT_EQ(api.deleteRegistryValue(Hive::localMachine, L"Software\\Nowhere", L"port"), 0u);
    EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"port"), std::nullopt);

    const std::vector<RegistryWrite> expected{
        {RegistryWrite::Kind::set, Hive::currentUser, trevoKey, L"port", RegistryValue(std::uint32_t{5})},
        {RegistryWrite::Kind::set, Hive::currentUser, trevoKey, L"PORT", RegistryValue(std::wstring(L"5"))},
        {RegistryWrite::Kind::remove, Hive::currentUser, trevoKey, L"Port", std::nullopt},
        {RegistryWrite::Kind::remove, Hive::localMachine, L"Software\\Nowhere", L"port", std::nullopt},
    };
    EXPECT_EQ(api.registryJournal(), expected);
}

// Every change must already be in the file while its writer is still alive, so a second instance
// over the same file sees the values with their types.
TEST(SimulatedRegistry, ClientStartedAgainOverTheSameFileSeesTypedValues)
{
    ScratchFolder scratch;
    SimulatedApi::Options options;
    options.registryFile = (scratch.path() / "registry.json").string();

    auto first = std::make_unique<SimulatedApi>(options);
    ASSERT_EQ(first->setRegistryValue(Hive::currentUser, trevoKey, L"count", std::uint32_t{7}), 0u);
    ASSERT_EQ(first->setRegistryValue(Hive::currentUser, trevoKey, L"countText", std::wstring(L"7")), 0u);
    ASSERT_EQ(first->setRegistryValue(Hive::localMachine, runKey, L"Trevo", std::wstring(L"C:\\Trevo\\trevo.exe")), 0u);
    ASSERT_EQ(first->setRegistryValue(Hive::currentUser, trevoKey, L"gone", std::uint32_t{1}), 0u);
    ASSERT_EQ(first->deleteRegistryValue(Hive::currentUser, trevoKey, L"gone"), 0u);

    // The first client is still "running" (never shut down cleanly): every
    // change must already be in the file.
    SimulatedApi second(options);
    // Lookups after reloading from the file still ignore case.
    EXPECT_EQ(second.registryValue(Hive::currentUser, L"software\\trevo\\client", L"COUNT"),
              RegistryValue(std::uint32_t{7}));
    EXPECT_EQ(second.registryValue(Hive::currentUser, trevoKey, L"countText"), RegistryValue(std::wstring(L"7")));
    EXPECT_EQ(second.registryValue(Hive::localMachine, runKey, L"trevo"),
              RegistryValue(std::wstring(L"C:\\Trevo\\trevo.exe")));
    EXPECT_EQ(second.registryValue(Hive::currentUser, trevoKey, L"gone"), std::nullopt);
    // The value was written under localMachine, so currentUser does not have it.
    EXPECT_EQ(second.registryValue(Hive::currentUser, runKey, L"Trevo"), std::nullopt);
    // The journal belongs to each instance and starts empty even when the file has data.
    EXPECT_TRUE(second.registryJournal().empty());

    // No temporary files are left beside it.
    first.reset();
    // After the first instance is gone, only registry.json remains, so saving leaves no temporary
    // files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
}

// A file that is not valid JSON is read as an empty registry, and the next write replaces it with
// a readable one.
TEST(SimulatedRegistry, MalformedFileStartsEmptyAndIsRewritten)
{
    ScratchFolder scratch;
    SimulatedApi::Options options;
    options.registryFile = (scratch.path() / "registry.json").string();
    writeFile(options.registryFile, "{ not json");
    {
        SimulatedApi api(options);
        EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"count"), std::nullopt);
        ASSERT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"count", std::uint32_t{3}), 0u);
    }
    EXPECT_EQ(SimulatedApi(options).registryValue(Hive::currentUser, trevoKey, L"count"), RegistryValue(std::uint32_t{3}));
}

// Both faults make set and remove fail with 5, access denied; registryOpenFails also hides
// existing values from reads, while registrySetFails does not.
TEST(SimulatedRegistry, FaultsFailWritesWithAccessDeniedAndLeaveNoTrace)
{
    struct Case {
        const char *name;
        win32::SimulatedFaults faults;
        bool readsWork;
    };
    const std::vector<Case> cases{
        {"open fails", faultsWhere([](auto &f) { f.registryOpenFails = true; }), false},
        {"set fails", faultsWhere([](auto &f) { f.registrySetFails = true; }), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        SimulatedApi::Options options;
        options.registryFile = (scratch.path() / "registry.json").string();
        SimulatedApi api(options);
        ASSERT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"kept", std::uint32_t{1}), 0u);
        const std::string fileBefore = readFile(options.registryFile);

        api.setFaults(c.faults);
        EXPECT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"new", std::uint32_t{2}), 5u);
        EXPECT_EQ(api.setRegistryValue(Hive::currentUser, trevoKey, L"kept", std::uint32_t{9}), 5u);
        EXPECT_EQ(api.deleteRegistryValue(Hive::currentUser, trevoKey, L"kept"), 5u);
        EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"kept"),
                  c.readsWork ? std::optional(RegistryValue(std::uint32_t{1})) : std::nullopt);
        // Failed writes are not journalled, so the count stays at the one write made before the
        // faults, and the file bytes are unchanged.
        EXPECT_EQ(api.registryJournal().size(), 1u);
        EXPECT_EQ(readFile(options.registryFile), fileBefore);

        // Once the faults are cleared, the old value is intact and the rejected new one was never
        // stored.
        api.setFaults({});
        EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"kept"), RegistryValue(std::uint32_t{1}));
        EXPECT_EQ(api.registryValue(Hive::currentUser, trevoKey, L"new"), std::nullopt);
    }
}

} // namespace
