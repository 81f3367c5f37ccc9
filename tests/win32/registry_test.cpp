// The registry through the Win32 layer, on the key the client writes its
// proxy settings to. Every value touched is put back as it was.

#include "win32_test_support.h"

#include <windows.h>

namespace {

using win32::Hive;
using win32::RegistryValue;

// Every test in this file works under HKEY_CURRENT_USER, on the key the client writes its proxy
// settings to, so nothing here needs elevated rights.
const std::wstring internetSettings = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Puts a value back as it was when the test began (or removes it).
class RestoredValue {
public:
    // The value is read when the object is built, so it has to be built before the test changes
    // the value; a value that did not exist is kept as an empty optional.
    RestoredValue(win32::Api &api, std::wstring subkey, std::wstring name)
        : m_api(api), m_subkey(std::move(subkey)), m_name(std::move(name)),
          m_saved(api.registryValue(Hive::currentUser, m_subkey, m_name))
    {
    }
    ~RestoredValue()
    {
        // A value that was there is written back with its saved type and contents; a value that
        // was absent is deleted again, so nothing the test created is left behind.
        if (m_saved)
            m_api.setRegistryValue(Hive::currentUser, m_subkey, m_name, *m_saved);
        else
            m_api.deleteRegistryValue(Hive::currentUser, m_subkey, m_name);
    }

private:
    win32::Api &m_api;
    std::wstring m_subkey;
    std::wstring m_name;
    // Empty when the value did not exist at construction.
    std::optional<RegistryValue> m_saved;
};

// The type the value has in the registry itself, not as the layer reads it.
DWORD storedType(const std::wstring &subkey, const std::wstring &name, DWORD *bytes)
{
    DWORD type = REG_NONE;
    *bytes = 0;
    // RRF_RT_ANY accepts every type and RRF_NOEXPAND keeps a REG_EXPAND_SZ from being expanded;
    // the null data buffer asks only for the size, which lands in *bytes.
    RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, bytes);
    return type;
}

// One case gives the value to write, the type the registry should hold it as, and its expected
// size in bytes.
struct ValueCase {
    const wchar_t *name;
    RegistryValue value;
    DWORD type;
    DWORD bytes;
};

TEST(Registry, ProxyValuesRoundTripWithTheirTypes)
{
    auto api = win32::createSystemApi();
    const ValueCase cases[] = {
        {L"ProxyEnable", RegistryValue(std::uint32_t{1}), REG_DWORD, 4},
        {L"ProxyServer", RegistryValue(std::wstring(L"127.0.0.1:7890")), REG_SZ, 15 * 2},
        {L"ProxyOverride", RegistryValue(std::wstring(L"localhost;127.*;<local>;ü")), REG_SZ, 26 * 2},
        {L"ProxyServer", RegistryValue(std::wstring()), REG_SZ, 2},
        {L"ProxyEnable", RegistryValue(std::uint32_t{0xFFFFFFFF}), REG_DWORD, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(win32test::utf8(c.name));
        // Scoped to the loop body, so each case's value is put back before the next case writes
        // the same name again.
        RestoredValue restore(*api, internetSettings, c.name);
        ASSERT_EQ(api->setRegistryValue(Hive::currentUser, internetSettings, c.name, c.value), 0u);
        DWORD bytes = 0;
        EXPECT_EQ(storedType(internetSettings, c.name, &bytes), c.type);
        EXPECT_EQ(bytes, c.bytes); // REG_SZ counts its terminating zero
        // The layer must read back the value it wrote, with the same type, not merely the same
        // text.
        EXPECT_EQ(api->registryValue(Hive::currentUser, internetSettings, c.name), std::optional(c.value));
    }
}

TEST(Registry, DeleteRemovesAndMissingCountsAsSuccess)
{
    auto api = win32::createSystemApi();
    RestoredValue restore(*api, internetSettings, L"ProxyServer");
    ASSERT_EQ(api->setRegistryValue(Hive::currentUser, internetSettings, L"ProxyServer", std::wstring(L"h:1")), 0u);
    EXPECT_EQ(api->deleteRegistryValue(Hive::currentUser, internetSettings, L"ProxyServer"), 0u);
    EXPECT_EQ(api->registryValue(Hive::currentUser, internetSettings, L"ProxyServer"), std::nullopt);
    // Deleting a value that is already gone still reports success.
    EXPECT_EQ(api->deleteRegistryValue(Hive::currentUser, internetSettings, L"ProxyServer"), 0u);
    // So does deleting from a key that does not exist at all.
    EXPECT_EQ(api->deleteRegistryValue(Hive::currentUser, L"Software\\TrevoTestNoSuchKey", L"X"), 0u);
    EXPECT_EQ(api->registryValue(Hive::currentUser, L"Software\\TrevoTestNoSuchKey", L"X"), std::nullopt);
}

TEST(Registry, CreatesMissingKeysAndReadsOtherTypesAsAbsent)
{
    auto api = win32::createSystemApi();
    const std::wstring key = L"Software\\TrevoWin32Test\\Nested";
    // The empty name is the key's default value, and both missing levels of the key are created by
    // the write.
    ASSERT_EQ(api->setRegistryValue(Hive::currentUser, key, L"", std::wstring(L"default")), 0u);
    EXPECT_EQ(api->registryValue(Hive::currentUser, key, L""), std::optional<RegistryValue>(std::wstring(L"default")));

    // A value that changes type is read with its new one.
    ASSERT_EQ(api->setRegistryValue(Hive::currentUser, key, L"Changing", std::uint32_t{5}), 0u);
    ASSERT_EQ(api->setRegistryValue(Hive::currentUser, key, L"Changing", std::wstring(L"five")), 0u);
    EXPECT_EQ(api->registryValue(Hive::currentUser, key, L"Changing"), std::optional<RegistryValue>(std::wstring(L"five")));

    const BYTE binary[] = {1, 0, 0, 0};
    const wchar_t expandable[] = L"%TEMP%";
    // Written directly, bypassing the layer, in types the layer does not map; the layer must
    // report them as absent rather than as a string or number.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Binary", REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Expand", REG_EXPAND_SZ, expandable, sizeof expandable),
              ERROR_SUCCESS);
    EXPECT_EQ(api->registryValue(Hive::currentUser, key, L"Binary"), std::nullopt);
    EXPECT_EQ(api->registryValue(Hive::currentUser, key, L"Expand"), std::nullopt);

    // Removes the test key and everything beneath it.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TrevoWin32Test"), ERROR_SUCCESS);
}

} // namespace
