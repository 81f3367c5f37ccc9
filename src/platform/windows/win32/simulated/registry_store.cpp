/*
 * Holds the simulated registry as a map per hive from case-folded key path to a key whose values
 * are mapped by case-folded name, each keeping the spelling it was first written with. set and
 * remove build a changed copy and pass it to commit. commit writes the whole registry as JSON to a
 * temporary file, renames that over the store file, and only then replaces the map, so a failed
 * write leaves both memory and file as they were. load reads the same layout once, at
 * construction.
 */
#include "platform/windows/win32/simulated/registry_store.h"

#include "platform/windows/win32/simulated/text_conversion.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace win32::simulated {

namespace {
constexpr ErrorCode errorWriteFault = 29;

const char *hiveName(Hive hive)
{
    // Any hive other than currentUser is written as HKEY_LOCAL_MACHINE.
    return hive == Hive::currentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<Hive> hiveFromName(const std::string &name)
{
    if (name == "HKEY_CURRENT_USER")
        return Hive::currentUser;
    if (name == "HKEY_LOCAL_MACHINE")
        return Hive::localMachine;
    return std::nullopt;
}

// Several objects (or processes) may write the same file: each gets a
// temporary name of its own, so the rename is the only shared step.
std::string temporaryName(const std::string &file)
{
    static std::atomic<unsigned> counter{0};
    return file + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}
} // namespace

RegistryStore::RegistryStore(std::string file) : m_file(std::move(file))
{
    if (!m_file.empty())
        load();
}

// A missing hive, key or name gives nullopt; both the path and the name are folded, so any
// spelling finds the value.
std::optional<RegistryValue> RegistryStore::value(Hive hive, const std::wstring &subkey, const std::wstring &name) const
{
    const auto hiveIt = m_hives.find(hive);
    if (hiveIt == m_hives.end())
        return std::nullopt;
    const auto keyIt = hiveIt->second.find(foldCase(subkey));
    if (keyIt == hiveIt->second.end())
        return std::nullopt;
    const auto valueIt = keyIt->second.values.find(foldCase(name));
    if (valueIt == keyIt->second.values.end())
        return std::nullopt;
    return valueIt->second.value;
}

ErrorCode RegistryStore::set(Hive hive, const std::wstring &subkey, const std::wstring &name, const RegistryValue &value)
{
    // Works on a copy so that m_hives stays untouched unless commit succeeds; each write copies
    // the whole registry.
    Hives next = m_hives;
    // The first write to a key creates it with this spelling of the path; later spellings reuse
    // that key.
    Key &key = next[hive].try_emplace(foldCase(subkey), Key{subkey, {}}).first->second;
    auto [it, inserted] = key.values.try_emplace(foldCase(name), NamedValue{name, value});
    if (!inserted)
        it->second.value = value; // Windows keeps the name's first spelling
    return commit(std::move(next));
}

ErrorCode RegistryStore::remove(Hive hive, const std::wstring &subkey, const std::wstring &name)
{
    const auto hiveIt = m_hives.find(hive);
    // Removing an absent value succeeds without writing the file.
    if (hiveIt == m_hives.end())
        return 0;
    const auto keyIt = hiveIt->second.find(foldCase(subkey));
    if (keyIt == hiveIt->second.end() || !keyIt->second.values.count(foldCase(name)))
        return 0;
    Hives next = m_hives;
    next[hive][foldCase(subkey)].values.erase(foldCase(name)); // the key itself stays, as on Windows
    return commit(std::move(next));
}

ErrorCode RegistryStore::commit(Hives next)
{
    if (!m_file.empty()) {
        // The file holds
        // {"hives":{"HKEY_CURRENT_USER":[{"key":…,"values":[{"name":"N","type":"REG_DWORD","data":1}]}]}},
        // with keys and values in folded order.
        nlohmann::json hives = nlohmann::json::object();
        for (const auto &[hive, keys] : next) {
            nlohmann::json list = nlohmann::json::array();
            for (const auto &[folded, key] : keys) {
                nlohmann::json values = nlohmann::json::array();
                for (const auto &[foldedName, named] : key.values) {
                    nlohmann::json entry{{"name", toUtf8(named.name)}};
                    // A uint32 is written as REG_DWORD; any other value is read as a wstring and
                    // written as REG_SZ.
                    if (const auto *number = std::get_if<std::uint32_t>(&named.value))
                        entry["type"] = "REG_DWORD", entry["data"] = *number;
                    else
                        entry["type"] = "REG_SZ", entry["data"] = toUtf8(std::get<std::wstring>(named.value));
                    values.push_back(std::move(entry));
                }
                list.push_back({{"key", toUtf8(key.path)}, {"values", std::move(values)}});
            }
            hives[hiveName(hive)] = std::move(list);
        }
        const std::string text = nlohmann::json{{"hives", std::move(hives)}}.dump(2) + "\n";
        const std::string temporary = temporaryName(m_file);
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << text;
            out.flush();
            if (!out) {
                std::remove(temporary.c_str());
                return errorWriteFault;
            }
        }
        // The rename replaces the old file in one step, so a reader sees either the old or the new
        // content and never a partly written file.
        if (std::rename(temporary.c_str(), m_file.c_str()) != 0) {
            std::remove(temporary.c_str());
            return errorWriteFault;
        }
    }
    m_hives = std::move(next);
    return 0;
}

void RegistryStore::load()
{
    std::ifstream in(m_file, std::ios::binary);
    if (!in)
        return;
    // With exceptions off, bad JSON parses to a discarded value; that is not an object, so the
    // registry stays empty.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object() || !document.contains("hives") || !document["hives"].is_object())
        return;
    Hives loaded;
    try {
        // Unknown hives and unknown value types are skipped. A missing or mistyped field throws,
        // and everything loaded so far is dropped.
        for (const auto &[hiveText, keys] : document["hives"].items()) {
            const auto hive = hiveFromName(hiveText);
            if (!hive)
                continue;
            for (const auto &keyEntry : keys) {
                const std::wstring path = fromUtf8(keyEntry.at("key").get<std::string>());
                // Keys that repeat in another case merge into the first one, under its spelling.
                Key &key = loaded[*hive].try_emplace(foldCase(path), Key{path, {}}).first->second;
                for (const auto &entry : keyEntry.at("values")) {
                    const std::wstring name = fromUtf8(entry.at("name").get<std::string>());
                    const std::string type = entry.at("type").get<std::string>();
                    RegistryValue value;
                    if (type == "REG_DWORD")
                        value = entry.at("data").get<std::uint32_t>();
                    else if (type == "REG_SZ")
                        value = fromUtf8(entry.at("data").get<std::string>());
                    else
                        continue;
                    // A name that repeats in the file, in any case, keeps the later entry and its
                    // spelling.
                    key.values.insert_or_assign(foldCase(name), NamedValue{name, value});
                }
            }
        }
    } catch (const nlohmann::json::exception &) {
        return; // a malformed file counts as none
    }
    m_hives = std::move(loaded);
}

} // namespace win32::simulated
