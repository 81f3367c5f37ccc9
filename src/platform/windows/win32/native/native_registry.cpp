/*
 * Reads, writes and deletes single REG_DWORD or REG_SZ values under the current-user or
 * local-machine hive, with OpenKey closing the handle on each return. Writes create the key path
 * as needed. Reads size the value first, then fetch it, looping when its type or size changed in
 * between. Deletes treat a missing key or value as success.
 */
#include "native_api.h"

#include <windows.h>

namespace win32 {

namespace {

HKEY rootKey(Hive hive) { return hive == Hive::currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Closes the key on every path out.
struct OpenKey {
    HKEY handle = nullptr;
    ~OpenKey()
    {
        if (handle)
            RegCloseKey(handle);
    }
};

} // namespace

ErrorCode NativeApi::setRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name,
                                      const RegistryValue &value)
{
    OpenKey key;
    // Opens the key or creates it along with any missing parents; a failing status is returned as
    // the error code.
    const LSTATUS opened = RegCreateKeyExW(rootKey(hive), subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &key.handle, nullptr);
    if (opened != ERROR_SUCCESS)
        return static_cast<ErrorCode>(opened);
    // A uint32 goes out as a four-byte REG_DWORD; otherwise the variant must hold the wstring.
    if (const auto *number = std::get_if<std::uint32_t>(&value)) {
        const DWORD data = *number;
        return static_cast<ErrorCode>(RegSetValueExW(key.handle, name.c_str(), 0, REG_DWORD,
                                                     reinterpret_cast<const BYTE *>(&data), sizeof data));
    }
    const auto &text = std::get<std::wstring>(value);
    // REG_SZ carries its terminating zero in the byte count.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    // For "ab" the byte count is (2 + 1) * 2 = 6, with the zero included.
    return static_cast<ErrorCode>(
        RegSetValueExW(key.handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), bytes));
}

std::optional<RegistryValue> NativeApi::registryValue(Hive hive, const std::wstring &subkey, const std::wstring &name)
{
    OpenKey key;
    if (RegOpenKeyExW(rootKey(hive), subkey.c_str(), 0, KEY_QUERY_VALUE, &key.handle) != ERROR_SUCCESS)
        return std::nullopt;
    // The value may change between asking its size and reading it: retry a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        // This first query asks only for type and size; a missing value ends the read.
        if (RegQueryValueExW(key.handle, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type == REG_DWORD) {
            DWORD number = 0;
            size = sizeof number;
            const LSTATUS read = RegQueryValueExW(key.handle, name.c_str(), nullptr, &type,
                                                  reinterpret_cast<BYTE *>(&number), &size);
            // ERROR_MORE_DATA, or a type that changed since the size query, sends the loop round
            // again.
            if (read == ERROR_MORE_DATA || (read == ERROR_SUCCESS && type != REG_DWORD))
                continue;
            // A DWORD stored in fewer than four bytes is refused.
            if (read != ERROR_SUCCESS || size != sizeof number)
                return std::nullopt;
            return RegistryValue(static_cast<std::uint32_t>(number));
        }
        if (type != REG_SZ)
            return std::nullopt; // REG_EXPAND_SZ, REG_BINARY, ...: not a value the client writes
        // Room for a terminating zero the stored data may lack.
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        // The byte length of the buffer, extra zero included, caps the read: 6 stored bytes give 4
        // wchar_t, or 8 bytes.
        DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        const LSTATUS read = RegQueryValueExW(key.handle, name.c_str(), nullptr, &type,
                                              reinterpret_cast<BYTE *>(text.data()), &bytes);
        if (read == ERROR_MORE_DATA || (read == ERROR_SUCCESS && type != REG_SZ))
            continue;
        if (read != ERROR_SUCCESS)
            return std::nullopt;
        // bytes now holds what was stored; the text is cut to that length and every trailing zero
        // is dropped.
        text.resize(bytes / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return RegistryValue(std::move(text));
    }
    // After four rounds of changing data the read gives up.
    return std::nullopt;
}

ErrorCode NativeApi::deleteRegistryValue(Hive hive, const std::wstring &subkey, const std::wstring &name)
{
    const LSTATUS status = RegDeleteKeyValueW(rootKey(hive), subkey.c_str(), name.c_str());
    // A missing key or value counts as deleted, so deleting twice succeeds.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
        return 0; // already gone
    return static_cast<ErrorCode>(status);
}

} // namespace win32
