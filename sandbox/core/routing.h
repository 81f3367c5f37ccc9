#pragma once
// Where the stand-in core sends each request: the configuration's rules pick
// a target, the target names a proxy, a proxy group or DIRECT / REJECT, and
// every decision goes into a journal ("core-routes.jsonl" beside the start
// record, one JSON object per line) for the tests to read.

#include "route_rules.h"
#include "standin_settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct ProxyEndpoint {
    std::string name;
    std::string server;
    std::uint16_t port = 0;
    std::string password; // in clear: the user's token
    bool isDefault = false;
};

enum class RouteAction { direct, reject, proxy, unknownTarget };

struct RouteDecision {
    std::string rule;   // the rule as written; "" when none matched (then DIRECT)
    std::string target; // the rule's target as written
    RouteAction action = RouteAction::direct;
    std::optional<ProxyEndpoint> proxy;
};

class Routing {
public:
    // Reads "proxies", "proxy-groups" and "rules" of config.yaml (JSON text).
    // Passwords are deciphered as the start record checks them (with
    // NORVALE_ENCRYPT_PWD "TRUE"); one that does not decipher becomes "",
    // which the relay refuses. A missing or unreadable file routes
    // everything DIRECT.
    static std::shared_ptr<Routing> load(const std::filesystem::path &configFile, const Environment &environment,
                                         const std::filesystem::path &journalFile);

    RouteDecision decide(const std::string &host) const;

    // One journal line: the request's host and port, the decision and how it ended.
    void record(const std::string &host, std::uint16_t port, const RouteDecision &decision,
                const std::string &outcome);

private:
    struct Group {
        std::string name;
        std::vector<std::string> members;
    };
    void resolveTarget(const std::string &name, int depth, RouteDecision &decision) const;

    std::vector<Rule> m_rules;
    std::vector<ProxyEndpoint> m_proxies;
    std::vector<Group> m_groups;
    std::filesystem::path m_journal;
    std::mutex m_journalMutex;
};

} // namespace standin
