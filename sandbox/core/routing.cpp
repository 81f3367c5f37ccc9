/*
 * Loads proxies, proxy groups and rules from the JSON configuration into a Routing, answers each
 * host with a RouteDecision and appends decisions to a journal file. decide finds the first
 * matching rule and passes its target to resolveTarget. resolveTarget tries DIRECT and REJECT,
 * then proxies by name, then groups recursively, then the name smart, and otherwise marks the
 * target unknown. Loading never fails: unreadable or malformed input leaves the lists empty, and
 * with no rules every decision is DIRECT. record serialises its appends with the journal mutex.
 */
#include "routing.h"

#include "local_names.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace standin {

namespace {

// Limits how deep group members are followed, so a group that names itself, directly or through
// others, stops recursing and falls through to the later checks.
constexpr int maxGroupDepth = 8;

nlohmann::json readJson(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parses without throwing (third argument false); bad JSON or anything other than an object
    // becomes null, which load treats as no configuration.
    auto json = nlohmann::json::parse(text, nullptr, false);
    return json.is_object() ? json : nlohmann::json();
}

std::string textOf(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    // A missing or non-string value gives an empty string.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The client writes the port as decimal text; a number serves as well.
std::uint16_t portOf(const nlohmann::json &object)
{
    const auto it = object.find("port");
    if (it == object.end())
        return 0;
    // A negative or fractional number is not unsigned and gives 0, as does anything above 65535;
    // openTunnel refuses port 0.
    if (it->is_number_unsigned())
        return it->get<unsigned long long>() <= 65535 ? static_cast<std::uint16_t>(it->get<unsigned long long>()) : 0;
    if (!it->is_string())
        return 0;
    const auto &text = it->get_ref<const std::string &>();
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be all decimal digits: "8080" gives 8080, while "80a" or "" gives 0.
    return error == std::errc() && end == text.data() + text.size() && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

ProxyEndpoint proxyFrom(const nlohmann::json &entry, const Environment &environment)
{
    ProxyEndpoint proxy;
    proxy.name = textOf(entry, "name");
    proxy.server = textOf(entry, "server");
    proxy.port = portOf(entry);
    const auto isDefault = entry.find("is-default");
    proxy.isDefault = isDefault != entry.end() && isDefault->is_boolean() && isDefault->get<bool>();
    const std::string password = textOf(entry, "password");
    // Only the exact text TRUE turns deciphering on; a password that fails to decipher becomes
    // empty.
    if (environment.encryptPassword.value_or("") == "TRUE")
        proxy.password = decipherPassword(environment.encryptKey.value_or(""), password).value_or("");
    else
        proxy.password = password;
    return proxy;
}

const char *actionName(RouteAction action)
{
    switch (action) {
    case RouteAction::direct:
        return "DIRECT";
    case RouteAction::reject:
        return "REJECT";
    case RouteAction::proxy:
        return "proxy";
    case RouteAction::unknownTarget:
        return "unknown";
    }
    return "unknown";
}

} // namespace

std::shared_ptr<Routing> Routing::load(const std::filesystem::path &configFile, const Environment &environment,
                                       const std::filesystem::path &journalFile)
{
    auto routing = std::make_shared<Routing>();
    // The journal path is set before parsing, so record works even when the configuration is
    // missing.
    routing->m_journal = journalFile;
    const nlohmann::json config = readJson(configFile);
    if (!config.is_object())
        return routing;
    if (const auto proxies = config.find("proxies"); proxies != config.end() && proxies->is_array()) {
        for (const auto &entry : *proxies) {
            // Non-object entries are skipped, and proxies keep file order, which decides duplicate
            // names and the smart fallback.
            if (entry.is_object())
                routing->m_proxies.push_back(proxyFrom(entry, environment));
        }
    }
    if (const auto groups = config.find("proxy-groups"); groups != config.end() && groups->is_array()) {
        for (const auto &entry : *groups) {
            if (!entry.is_object())
                continue;
            // A group with no name or no members is still kept; only string members are taken.
            Group group{textOf(entry, "name"), {}};
            if (const auto members = entry.find("proxies"); members != entry.end() && members->is_array()) {
                for (const auto &member : *members) {
                    if (member.is_string())
                        group.members.push_back(member.get<std::string>());
                }
            }
            routing->m_groups.push_back(std::move(group));
        }
    }
    if (const auto rules = config.find("rules"); rules != config.end() && rules->is_array()) {
        for (const auto &text : *rules) {
            if (!text.is_string())
                continue;
            // Rules that fail to parse are dropped; the rest keep file order, which is their
            // priority.
            if (auto rule = parseRule(text.get<std::string>()))
                routing->m_rules.push_back(std::move(*rule));
        }
    }
    return routing;
}

RouteDecision Routing::decide(const std::string &host) const
{
    RouteDecision decision;
    // IP rules without "no-resolve" see the names of the local map only:
    // the stand-in asks no DNS, so any other name counts as unresolved.
    const auto resolve = [](const std::string &name) {
        const std::string address = localAddressFor(name);
        // A name the local map returns unchanged counts as unresolved, so the resolver answers ""
        // and the CIDR rule fails.
        return address == name ? std::string() : address;
    };
    const auto index = firstMatchingRule(m_rules, host, resolve);
    if (!index)
        return decision; // like a core without a final rule: DIRECT
    // The rule and target are stored before resolving, so the journal shows what matched even when
    // the target turns out unknown.
    decision.rule = m_rules[*index].text;
    decision.target = m_rules[*index].target;
    resolveTarget(decision.target, 0, decision);
    return decision;
}

void Routing::resolveTarget(const std::string &name, int depth, RouteDecision &decision) const
{
    // The built-in targets are compared with case and win over a proxy or group of the same name.
    if (name == "DIRECT") {
        decision.action = RouteAction::direct;
        return;
    }
    if (name == "REJECT") {
        decision.action = RouteAction::reject;
        return;
    }
    // The first proxy with the name wins, and its endpoint goes into the decision.
    for (const auto &proxy : m_proxies) {
        if (proxy.name == name) {
            decision.action = RouteAction::proxy;
            decision.proxy = proxy;
            return;
        }
    }
    for (const auto &group : m_groups) {
        if (group.name == name) {
            // A group stands for its first member here; choosing among the
            // members (latency, fail-over) is the real core's business.
            if (group.members.empty() || depth >= maxGroupDepth)
                break;
            // Follows the first member one level deeper, and that member may itself be a group. An
            // empty group or too deep a chain breaks out to the smart check below.
            resolveTarget(group.members.front(), depth + 1, decision);
            return;
        }
    }
    // The client writes no proxy groups: its rules send the rest to "smart",
    // the exit the service chose, which is the proxy marked "is-default".
    if (name == "smart" && !m_proxies.empty()) {
        decision.action = RouteAction::proxy;
        // The first proxy serves when none is marked default; among marked proxies the earliest
        // wins.
        decision.proxy = m_proxies.front();
        for (const auto &proxy : m_proxies) {
            if (proxy.isDefault) {
                decision.proxy = proxy;
                break;
            }
        }
        return;
    }
    // Also reached for smart when there are no proxies at all.
    decision.action = RouteAction::unknownTarget;
}

void Routing::record(const std::string &host, std::uint16_t port, const RouteDecision &decision,
                     const std::string &outcome)
{
    // With no matched rule, rule is null and target DIRECT, matching the default decision.
    const nlohmann::json line = {
        {"host", host},
        {"port", port},
        {"rule", decision.rule.empty() ? nlohmann::json(nullptr) : nlohmann::json(decision.rule)},
        {"target", decision.rule.empty() ? nlohmann::json("DIRECT") : nlohmann::json(decision.target)},
        {"route", actionName(decision.action)},
        {"proxy", decision.proxy ? nlohmann::json(decision.proxy->name) : nlohmann::json(nullptr)},
        {"outcome", outcome},
    };
    // The replace handler turns invalid UTF-8 in the host or rule into replacement characters
    // instead of throwing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The lock covers opening and writing, so concurrent records append whole lines without
    // interleaving; the file is reopened in append mode for each line.
    std::lock_guard lock(m_journalMutex);
    std::ofstream out(m_journal, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace standin
