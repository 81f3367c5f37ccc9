#pragma once
// Splits a Windows command line into arguments as CommandLineToArgvW does,
// so that a simulated child receives exactly what a Windows program would.

#include <string>
#include <vector>

namespace win32::simulated {

// The program name (first argument) ends at the next quote when it starts
// with one, else at white space, and is never unescaped. For the others:
// white space outside quotes separates; 2n backslashes before a quote give
// n backslashes and the quote opens or closes quoting; 2n+1 give n and a
// literal quote; other backslashes are literal; inside quotes a doubled
// quote gives a literal quote and ends the quoting. An empty line gives
// `programPath` alone.
std::vector<std::wstring> commandLineToArgv(const std::wstring &commandLine, const std::wstring &programPath);

} // namespace win32::simulated
