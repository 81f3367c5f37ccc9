/*
 * Keeps the adapter table as plain text. Adding an adapter appends its line in append mode and
 * flushes it. Removal reads the whole file, keeps every line that does not start with the pid and
 * a tab, and replaces the file by renaming a rewritten copy over it.
 */
#include "adapter_table.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace standin {

bool appendAdapterLine(const std::filesystem::path &table, std::uint32_t pid, const std::string &name, int index)
{
    std::ostringstream line;
    line << pid << '\t' << name << '\t' << index << '\n';
    std::ofstream out(table, std::ios::binary | std::ios::app);
    return static_cast<bool>(out << line.str() << std::flush);
}

bool removeAdapterLines(const std::filesystem::path &table, std::uint32_t pid)
{
    std::ifstream in(table, std::ios::binary);
    if (!in)
        return true; // no table, nothing of ours in it
    // The tab in the prefix keeps pid 12 from removing the lines of pid 123.
    const std::string prefix = std::to_string(pid) + '\t';
    std::string kept;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found = true;
            continue;
        }
        kept += line + '\n';
    }
    in.close();
    if (!found)
        return true;
    std::filesystem::path temporary = table;
    temporary += '.';
    temporary += std::to_string(pid); // another core may be rewriting the table beside us
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << kept << std::flush))
            return false;
    }
    std::error_code error;
    // The rename swaps in the whole file at once, so a reader sees either the old table or the new
    // one.
    std::filesystem::rename(temporary, table, error);
    return !error;
}

} // namespace standin
