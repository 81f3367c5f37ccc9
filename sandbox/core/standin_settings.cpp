#include "standin_settings.h"

#include "aes128.h"
#include "standin_platform.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace standin {

namespace {

// "exists" reports only whether the file opened; the result is empty both then and when the text
// is not a JSON object, for example a top-level array.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path &file, bool &exists)
{
    std::ifstream in(file, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing with exceptions off yields a discarded value on bad text instead of throwing.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// Takes an integer or a string of decimal digits and nothing else: 7890 and "7890" give 7890,
// while "7890 ", "" and 70000 give none.
std::optional<int> portFrom(const nlohmann::json &value)
{
    long long port = 0;
    if (value.is_number_integer()) {
        port = value.get<long long>();
    } else if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return static_cast<int>(port);
}

// A missing, non-integer or negative value gives none; larger ones are capped at one day, 86400000
// ms, which also keeps them inside int.
std::optional<int> millisecondsFrom(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer() || it->get<long long>() < 0)
        return std::nullopt;
    return static_cast<int>(std::min<long long>(it->get<long long>(), 24LL * 3600 * 1000));
}

} // namespace

Environment readEnvironment()
{
    return {platform::environmentVariable("USERPROFILE"), platform::environmentVariable("NORVALE_ENCRYPT_PWD"),
            platform::environmentVariable("NORVALE_ENCRYPT_PWD_KEY"),
            platform::environmentVariable("TREVO_STANDIN_ADAPTER_TABLE")};
}

std::filesystem::path pathFromUtf8(const std::string &text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path configFolder(const std::string &userProfile)
{
    // operator/ joins with the system's own separator: '\' on Windows.
    return pathFromUtf8(userProfile) / ".config" / "trevo";
}

std::optional<std::filesystem::path> folderArgument(const std::vector<std::string> &arguments)
{
    // Starting at 1 skips the program name, and stopping one short of the end gives every "-d" a
    // following argument; the first "-d" with a non-empty value wins, e.g. {prog, "-d", "", "-d",
    // "x"} yields x.
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-d" && !arguments[i + 1].empty())
            return pathFromUtf8(arguments[i + 1]);
    }
    return std::nullopt;
}

std::optional<std::string> decipherPassword(const std::string &key, const std::string &cipherText)
{
    static const std::string ivText = TREVO_STANDIN_AES_IV;
    const auto bytes = decodeBase64(cipherText);
    if (!bytes)
        return std::nullopt;
    // Base64 decoding or decryption failing at either step gives none.
    const auto plain = decryptAes128Cbc(Bytes(key.begin(), key.end()), Bytes(ivText.begin(), ivText.end()), *bytes);
    if (!plain)
        return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

CoreConfig readConfig(const std::filesystem::path &file, const Environment &environment)
{
    CoreConfig config;
    bool exists = false;
    const auto json = readJsonFile(file, exists);
    // With no file the state stays "missing" and there is no port, so main stops with exitNoStart.
    if (!exists)
        return config;
    if (!json) {
        config.state = "invalid";
        return config;
    }
    config.state = "read";
    // A present but unusable mixed-port, such as 0 or "abc", leaves the port empty while the state
    // stays "read".
    if (const auto port = json->find("mixed-port"); port != json->end())
        config.mixedPort = portFrom(*port);

    // Only the exact text TRUE turns deciphering on; "true" or an unset variable do not.
    if (environment.encryptPassword.value_or("") != "TRUE")
        return config; // passwords are plain text then: nothing to decipher
    const auto proxies = json->find("proxies");
    if (proxies == json->end() || !proxies->is_array())
        return config;
    int deciphered = 0;
    // Proxies without a password are skipped; the first password that is not a string or does not
    // decipher ends the scan with "failed", whatever came before. With no password at all the
    // result stays "none".
    for (const auto &proxy : *proxies) {
        if (!proxy.is_object() || !proxy.contains("password"))
            continue;
        const auto &password = proxy["password"];
        if (!password.is_string() || !decipherPassword(environment.encryptKey.value_or(""), password.get<std::string>())) {
            config.passwords = "failed";
            return config;
        }
        ++deciphered;
    }
    if (deciphered > 0)
        config.passwords = "deciphered";
    return config;
}

Control readControl(const std::filesystem::path &file)
{
    Control control;
    bool exists = false;
    const auto json = readJsonFile(file, exists);
    // A missing file and invalid JSON both keep every default: Ctrl+C taken as a stop, no timed
    // end, no adapter.
    if (!json)
        return control;
    if (const auto it = json->find("ignoreCtrlC"); it != json->end() && it->is_boolean())
        control.ignoreCtrlC = it->get<bool>();
    control.dieAfterMs = millisecondsFrom(*json, "dieAfterMs");
    // An "adapter" object alone turns the adapter line on; absent fields keep name "trevo", index
    // 0 and no delay.
    if (const auto it = json->find("adapter"); it != json->end() && it->is_object()) {
        AdapterKnob adapter;
        if (const auto name = it->find("name"); name != it->end() && name->is_string())
            adapter.name = name->get<std::string>();
        if (const auto index = it->find("index"); index != it->end() && index->is_number_integer())
            adapter.index = index->get<int>();
        adapter.afterMs = millisecondsFrom(*it, "afterMs").value_or(0);
        control.adapter = adapter;
    }
    return control;
}

} // namespace standin
