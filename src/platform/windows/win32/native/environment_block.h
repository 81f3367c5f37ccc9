#pragma once
// The environment block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT.

#include <string>
#include <utility>
#include <vector>

namespace win32::native {

// A copy of this process's environment with `overrides` applied (names
// compared without regard to case), sorted by name without regard to case as
// Windows expects, each entry "name=value\0", the whole ended by one more zero.
std::vector<wchar_t> environmentBlock(const std::vector<std::pair<std::wstring, std::wstring>> &overrides);

} // namespace win32::native
