#pragma once
// What the stand-in core reads at start: its environment, the configuration
// the client wrote and the optional control file tests use to make it
// misbehave.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Environment {
    std::optional<std::string> userProfile;     // USERPROFILE
    std::optional<std::string> encryptPassword; // NORVALE_ENCRYPT_PWD ("TRUE": passwords are enciphered)
    std::optional<std::string> encryptKey;      // NORVALE_ENCRYPT_PWD_KEY
    std::optional<std::string> adapterTable;    // TREVO_STANDIN_ADAPTER_TABLE
};
Environment readEnvironment();

// The folder holding config.yaml: <USERPROFILE>/.config/trevo.
std::filesystem::path configFolder(const std::string &userProfile);
// The folder given as "-d <folder>" among the arguments (argument 0 is the
// program), as the Linux client starts the core; none without one.
std::optional<std::filesystem::path> folderArgument(const std::vector<std::string> &arguments);
std::filesystem::path pathFromUtf8(const std::string &text);
std::string utf8FromPath(const std::filesystem::path &path);

struct CoreConfig {
    std::string state = "missing"; // "read" | "missing" | "invalid"
    std::optional<int> mixedPort;  // 1..65535
    std::string passwords = "none"; // "deciphered" | "failed" | "none"
};

// Reads config.yaml (JSON text). With NORVALE_ENCRYPT_PWD "TRUE" every proxy
// password must decipher with NORVALE_ENCRYPT_PWD_KEY and the build's IV.
CoreConfig readConfig(const std::filesystem::path &file, const Environment &environment);

struct AdapterKnob {
    std::string name = "trevo";
    int index = 0;
    int afterMs = 0;
};

struct Control {
    bool ignoreCtrlC = false;
    std::optional<int> dieAfterMs;
    std::optional<AdapterKnob> adapter;
};

// Reads core-control.json; a missing or unreadable file changes nothing.
Control readControl(const std::filesystem::path &file);

// Deciphers one Base64 password text with the build's IV; none on failure.
std::optional<std::string> decipherPassword(const std::string &key, const std::string &cipherText);

} // namespace standin
