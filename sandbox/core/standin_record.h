#pragma once
// core-record.json: what the stand-in core saw when it started, for the
// tests that check how the client launched it.

#include "standin_settings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace standin {

struct StartRecord {
    std::uint32_t pid = 0;
    std::vector<std::string> arguments;
    std::string commandLine;
    Environment environment;
    CoreConfig config;
    bool listening = false;
};

// Writes the record whole: a temporary file renamed over the old one, so a
// reader never sees half of it. False when it could not be written.
bool writeRecord(const std::filesystem::path &file, const StartRecord &record);

} // namespace standin
