#pragma once
// The simulated registry: typed values per hive and key, names compared
// without regard to case as Windows does, optionally kept in a JSON file so
// that a client started again over the same file finds what the earlier one
// wrote.

#include "platform/windows/win32/win32_api.h"

#include <map>
#include <optional>
#include <string>

namespace win32::simulated {

class RegistryStore {
public:
    // `file` "" keeps the values in memory only. An unreadable or malformed
    // file starts an empty registry (the next change rewrites it).
    explicit RegistryStore(std::string file);

    std::optional<RegistryValue> value(Hive hive, const std::wstring &subkey, const std::wstring &name) const;
    // Both return 0, or ERROR_WRITE_FAULT when the file cannot be written
    // (the registry is then left as it was).
    ErrorCode set(Hive hive, const std::wstring &subkey, const std::wstring &name, const RegistryValue &value);
    ErrorCode remove(Hive hive, const std::wstring &subkey, const std::wstring &name);

private:
    struct NamedValue {
        std::wstring name; // as first written
        RegistryValue value;
    };
    struct Key {
        std::wstring path; // as first written
        std::map<std::wstring, NamedValue> values; // by folded name
    };
    using Hives = std::map<Hive, std::map<std::wstring, Key>>; // keys by folded path

    ErrorCode commit(Hives next);
    void load();

    std::string m_file;
    Hives m_hives;
};

} // namespace win32::simulated
