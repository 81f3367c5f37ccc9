#pragma once
// The Linux simulation of the Windows layer learns which virtual adapters
// exist from a table file: one line "<pid>\t<name>\t<index>" per adapter a
// running core brought up. The stand-in adds its line when its control file
// asks for one and removes it when it stops.

#include <cstdint>
#include <filesystem>
#include <string>

namespace standin {

bool appendAdapterLine(const std::filesystem::path &table, std::uint32_t pid, const std::string &name, int index);
// Drops every line of `pid`; the rest is written back whole.
bool removeAdapterLines(const std::filesystem::path &table, std::uint32_t pid);

} // namespace standin
