/*
 * Turns a StartRecord into indented JSON and puts it in place by writing a sibling ".tmp" file and
 * renaming it over the target, so a reader sees either the previous record or the new one.
 * Environment values that are not set become JSON null, not empty strings, which keeps "not set"
 * apart from "set but empty".
 */
#include "standin_record.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace standin {

namespace {
nlohmann::json textOrNull(const std::optional<std::string> &value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}
} // namespace

bool writeRecord(const std::filesystem::path &file, const StartRecord &record)
{
    nlohmann::json json = {
        {"pid", record.pid},
        {"arguments", record.arguments},
        {"commandLine", record.commandLine},
        {"environment",
         {{"USERPROFILE", textOrNull(record.environment.userProfile)},
          {"NORVALE_ENCRYPT_PWD", textOrNull(record.environment.encryptPassword)},
          {"NORVALE_ENCRYPT_PWD_KEY", textOrNull(record.environment.encryptKey)}}},
        {"config", record.config.state},
        {"passwords", record.config.passwords},
        {"mixedPort", record.config.mixedPort ? nlohmann::json(*record.config.mixedPort) : nlohmann::json(nullptr)},
        {"listening", record.listening},
    };
    // Text the system handed us need not be valid UTF-8; replace, never throw.
    const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    // The temporary sits beside the target, e.g. core-record.json.tmp, so the rename stays within
    // one folder.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The stream closes at the brace before the rename; a failed write or flush returns early
        // and leaves the old record in place.
        if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    return !error;
}

} // namespace standin
