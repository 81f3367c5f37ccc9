/*
 * Splits a command line in one pass. The program name is taken raw up to its closing quote or the
 * first blank. The remaining arguments are read while tracking the quote state and the current run
 * of backslashes, and each quote decides how many of the copied backslashes to keep.
 */
#include "platform/windows/win32/simulated/command_line.h"

namespace win32::simulated {

namespace {
bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
} // namespace

std::vector<std::wstring> commandLineToArgv(const std::wstring &commandLine, const std::wstring &programPath)
{
    // A line of blanks alone is not empty: it yields a single empty program name.
    if (commandLine.empty())
        return {programPath};

    std::vector<std::wstring> arguments;
    std::size_t pos = 0;
    const std::size_t end = commandLine.size();

    std::wstring program;
    if (commandLine[0] == L'"') {
        pos = 1;
        while (pos < end && commandLine[pos] != L'"')
            program.push_back(commandLine[pos++]);
        // An unclosed quote makes the rest of the line the program name.
        if (pos < end)
            ++pos; // the closing quote
    } else {
        while (pos < end && !isBlank(commandLine[pos]))
            program.push_back(commandLine[pos++]);
    }
    arguments.push_back(std::move(program));

    while (pos < end && isBlank(commandLine[pos]))
        ++pos;
    if (pos == end)
        return arguments;

    std::wstring current;
    bool inQuotes = false;
    std::size_t backslashes = 0;
    while (pos < end) {
        const wchar_t c = commandLine[pos];
        // Blanks end an argument even when it is empty, so `p "" b` gives an empty middle
        // argument; trailing blanks add no argument.
        if (isBlank(c) && !inQuotes) {
            arguments.push_back(std::move(current));
            current.clear();
            backslashes = 0;
            while (pos < end && isBlank(commandLine[pos]))
                ++pos;
            if (pos == end)
                return arguments;
            continue;
        }
        if (c == L'\\') {
            current.push_back(c);
            ++backslashes;
            ++pos;
            continue;
        }
        if (c != L'"') {
            current.push_back(c);
            backslashes = 0;
            ++pos;
            continue;
        }
        // A quote: the backslashes before it were copied; keep half of them.
        current.resize(current.size() - backslashes / 2 - (backslashes % 2));
        ++pos;
        if (backslashes % 2 == 1) {
            current.push_back(L'"');
        } else if (!inQuotes) {
            inQuotes = true;
        } else if (pos < end && commandLine[pos] == L'"') {
            // "" inside quotes: a literal quote, and the quoting ends.
            current.push_back(L'"');
            inQuotes = false;
            ++pos;
        } else {
            inQuotes = false;
        }
        backslashes = 0;
    }
    arguments.push_back(std::move(current));
    return arguments;
}

} // namespace win32::simulated
