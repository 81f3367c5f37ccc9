#include "platform/windows/win32/win32_api.h"

#include <cstdio>

namespace win32 {

namespace {
std::string describe(const std::string &step, std::int32_t hresult)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    return step + " failed (HRESULT " + code + ")";
}
} // namespace

WmiError::WmiError(const std::string &step, std::int32_t hresult)
    : std::runtime_error(describe(step, hresult)), m_hresult(hresult)
{
}

std::wstring quoteArgument(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    // Backslashes are literal except before a quote (or the closing quote),
    // where each must be doubled; a quote inside is escaped.
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

} // namespace win32
