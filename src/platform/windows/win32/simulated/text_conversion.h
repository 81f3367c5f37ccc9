#pragma once
// UTF-8 <-> wchar_t (UTF-32 on Linux) for the simulation. Linux file names
// are bytes, not always valid UTF-8: a byte that is not part of a valid
// sequence becomes U+DC80..U+DCFF and turns back into the same byte, so any
// path survives the round trip through the wide strings of the interface.

#include <string>

namespace win32::simulated {

std::string toUtf8(const std::wstring &text);
std::wstring fromUtf8(const std::string &text);

// Windows compares registry key and value names, WMI class and property
// names and file names without regard to case. This folds the letters the
// client can meet (ASCII, Latin-1, Greek, Cyrillic) the same way whatever
// C locale the process runs under.
std::wstring foldCase(const std::wstring &text);
bool equalsIgnoringCase(const std::wstring &a, const std::wstring &b);

} // namespace win32::simulated
