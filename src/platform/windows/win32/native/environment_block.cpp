#include "environment_block.h"

#include <algorithm>

#include <windows.h>

namespace win32::native {

namespace {

struct Entry {
    std::wstring name;
    std::wstring value;
};

int compareNames(const std::wstring &a, const std::wstring &b)
{
    // Ordinal with case folded: the order the system keeps blocks in.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE)
           - CSTR_EQUAL;
}

std::vector<Entry> currentEnvironment()
{
    std::vector<Entry> entries;
    wchar_t *strings = GetEnvironmentStringsW();
    if (!strings)
        return entries;
    for (const wchar_t *p = strings; *p; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        // Entries such as "=C:=C:\dir" (a drive's current folder) start with
        // '=': their name runs to the next one.
        const auto separator = entry.find(L'=', 1);
        if (separator == std::wstring::npos)
            continue;
        entries.push_back({entry.substr(0, separator), entry.substr(separator + 1)});
    }
    FreeEnvironmentStringsW(strings);
    return entries;
}

} // namespace

std::vector<wchar_t> environmentBlock(const std::vector<std::pair<std::wstring, std::wstring>> &overrides)
{
    std::vector<Entry> entries = currentEnvironment();
    for (const auto &[name, value] : overrides) {
        const auto same = [&](const Entry &e) { return compareNames(e.name, name) == 0; };
        entries.erase(std::remove_if(entries.begin(), entries.end(), same), entries.end());
        entries.push_back({name, value});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return compareNames(a.name, b.name) < 0; });
    std::vector<wchar_t> block;
    for (const auto &e : entries) {
        block.insert(block.end(), e.name.begin(), e.name.end());
        block.push_back(L'=');
        block.insert(block.end(), e.value.begin(), e.value.end());
        block.push_back(L'\0');
    }
    if (block.empty())
        block.push_back(L'\0'); // an empty block still ends in two zeros
    block.push_back(L'\0');
    return block;
}

} // namespace win32::native
