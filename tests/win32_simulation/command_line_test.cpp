// Splitting a Windows command line (CommandLineToArgvW rules) and the
// UTF-8 <-> wide conversion that carries Linux paths through the interface.

#include "platform/windows/win32/simulated/command_line.h"
#include "platform/windows/win32/simulated/text_conversion.h"
#include "platform/windows/win32/win32_api.h"

#include <gtest/gtest.h>

using win32::simulated::commandLineToArgv;

namespace {

// Each case gives the line and the arguments it must split into; the second argument to
// commandLineToArgv is the program name returned only for an empty line, as the first case shows
// with /opt/prog.
TEST(WindowsCommandLine, SplitsAsCommandLineToArgvW)
{
    struct Case {
        std::wstring line;
        std::vector<std::wstring> arguments;
    };
    // Per the expected results, backslashes stay literal unless a quote follows: two then a quote
    // give one backslash and toggle quoting (p \\"x y" gives \x y), three then a quote give one
    // backslash and a literal quote, and "" inside quotes gives one literal quote.
    const std::vector<Case> cases{
        {L"", {L"/opt/prog"}},
        {L"prog", {L"prog"}},
        {L"\"/tmp/my dir/prog\" a b", {L"/tmp/my dir/prog", L"a", L"b"}},
        // The program name is taken as is: backslashes stay, the quote ends it.
        {L"\"C:\\dir\\\"x y", {L"C:\\dir\\", L"x", L"y"}},
        {L"C:\\a\\prog.exe  \t one", {L"C:\\a\\prog.exe", L"one"}},
        {L"p \"a b\" c", {L"p", L"a b", L"c"}},
        {L"p a\\\\b a\\b", {L"p", L"a\\\\b", L"a\\b"}},
        {L"p \\\"x", {L"p", L"\"x"}},
        {L"p \\\\\"x y\"", {L"p", L"\\x y"}},
        {L"p \\\\\\\"x", {L"p", L"\\\"x"}},
        {L"p \"C:\\dir\\\\\" next", {L"p", L"C:\\dir\\", L"next"}},
        {L"p \"\"", {L"p", L""}},
        {L"p \"a\"\"b c\"", {L"p", L"a\"b", L"c"}},
        {L"p \"\"\"x\"\"\"", {L"p", L"\"x\""}},
        {L"p a\"b c\"d", {L"p", L"ab cd"}},
        {L"p trailing   ", {L"p", L"trailing"}},
        {L"p \"unterminated arg", {L"p", L"unterminated arg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(win32::simulated::toUtf8(c.line));
        EXPECT_EQ(commandLineToArgv(c.line, L"/opt/prog"), c.arguments);
    }
}

// Every argument, quoted by quoteArgument and appended after a quoted program path, must split
// back to exactly itself; the line is never empty, so the fallback name "unused" never appears.
TEST(WindowsCommandLine, ReadsBackWhatQuoteArgumentWrote)
{
    const std::vector<std::wstring> arguments{
        L"plain", L"", L"with space", L"tab\there", L"quote\"inside", L"ends with \\", L"C:\\dir\\",
        L"\\\\server\\share\\", L"\\\"", L"\"\"", L"ünïcödé 🚀", L"--config=C:\\Program Files\\Trevo\\x.json"};
    std::wstring line = L"\"/tmp/my dir/prog\"";
    for (const std::wstring &argument : arguments)
        line += L" " + win32::quoteArgument(argument);
    std::vector<std::wstring> expected{L"/tmp/my dir/prog"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(commandLineToArgv(line, L"unused"), expected);
}

// fromUtf8 must accept any byte sequence and toUtf8 must give the same bytes back, so Linux paths
// that are not UTF-8 survive the wide interface.
TEST(SimulationText, Utf8RoundTripKeepsEveryByteOfAPath)
{
    using win32::simulated::fromUtf8;
    using win32::simulated::toUtf8;
    EXPECT_EQ(fromUtf8("/home/ünï/🚀 x"), L"/home/ünï/🚀 x");
    EXPECT_EQ(toUtf8(L"/home/ünï/🚀 x"), "/home/ünï/🚀 x");
    // Not UTF-8: a Latin-1 name, a lone continuation byte, a truncated
    // sequence, an overlong slash and an encoded surrogate.
    for (const std::string &bytes :
         {std::string("/tmp/caf\xE9"), std::string("a\x80z"), std::string("end\xE2\x82"), std::string("\xC0\xAF"),
          std::string("\xED\xA0\x80")}) {
        const std::wstring text = fromUtf8(bytes);
        EXPECT_EQ(toUtf8(text), bytes);
        // A slash may appear in the wide text only where the bytes had a real one, so the overlong
        // "\xC0\xAF" must not decode to '/'.
        EXPECT_EQ(text.find(L'/', 1) == std::wstring::npos, bytes.find('/', 1) == std::string::npos);
    }
}

} // namespace
