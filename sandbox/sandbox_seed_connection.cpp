// Demo pick-up point configurations and group rules for "CN", "US", "JP" and
// every other country. Their proxies lead to the stand-in's exit relay
// (127.0.0.1, the relay's port once it listens), each region keeping its own
// entry name as "sni". Every region's rules start with three that a test can
// exercise with local names (names under "sandbox.test" lead to 127.0.0.1):
//   relay.sandbox.test  through the default proxy, so through the relay
//   direct.sandbox.test DIRECT
//   reject.sandbox.test REJECT

#include "sandbox_seed.h"
#include "sandbox_state.h"

namespace {
struct RegionSeed {
    const char *country; // "" = every other country
    const char *host;    // entry server host
    std::vector<std::string> bootstrapDns;
    std::vector<std::string> defaultRules;
    std::vector<std::string> companyRules;
};

const std::vector<std::string> localRules = {"DOMAIN-SUFFIX,relay.sandbox.test,entry-main",
                                             "DOMAIN-SUFFIX,direct.sandbox.test,DIRECT",
                                             "DOMAIN-SUFFIX,reject.sandbox.test,REJECT"};

SandboxJson proxy(const std::string &name, const std::string &entryHost, const std::string &routerId, bool isDefault)
{
    SandboxJson entry = SandboxJson::object();
    entry["name"] = name;
    entry["server"] = "127.0.0.1";
    entry["sni"] = entryHost;
    entry["udp"] = true;
    entry["password"] = "";
    entry["router-id"] = routerId;
    entry["source"] = "smart";
    entry["port"] = "0"; // the relay's, set when it listens (pointProxiesAtRelay)
    entry["pingPort"] = "8443";
    entry["type"] = "trojan";
    entry["skip-cert-verify"] = false;
    entry["smux"] = {{"enable", true}, {"concurrency", 8}, {"idle-timeout", 60}};
    entry["alpn"] = {"h2", "http/1.1"};
    entry["router-level"] = 2;
    entry["is-default"] = isDefault;
    return entry;
}

SandboxJson pickUpConfig(const RegionSeed &region)
{
    SandboxJson config = SandboxJson::object();
    config["proxies"] = SandboxJson::array({proxy("entry-main", region.host, "router-smart", true),
                                            proxy("entry-backup", std::string("backup-") + region.host,
                                                  "router-backup", false)});
    config["tun"] = {{"enable", true}, {"auto-detect-interface", true}, {"dns-hijack", true}, {"auto-route", true}};
    config["mode"] = "rule";
    SandboxJson dns = SandboxJson::object();
    dns["default-nameserver"] = region.bootstrapDns;
    dns["enhanced-mode"] = "fake-ip";
    dns["listen"] = "0.0.0.0:1053";
    dns["enable"] = true;
    dns["nameserver"] = {"https://dns.sandbox.trevo.dev/dns-query"};
    dns["fake-ip-range"] = "198.18.0.1/16";
    config["dns"] = dns;
    config["mixed-port"] = 7890;
    config["log-level"] = "info";
    config["external-controller"] = "127.0.0.1:9090";
    config["socks-port"] = 7891;
    config["speedTestConfig"] = {{"uploadFileSize", 1048576}, {"downloadFileSize", 5242880}, {"pingTimes", 3}};
    config["securityDns"] = region.bootstrapDns;
    return config;
}

SandboxJson groupRule(const RegionSeed &region)
{
    SandboxJson rule = SandboxJson::object();
    std::vector<std::string> defaultRules = localRules;
    defaultRules.insert(defaultRules.end(), region.defaultRules.begin(), region.defaultRules.end());
    rule["companyRule"] = region.companyRules;
    rule["defaultRule"] = defaultRules;
    rule["groupID"] = 0; // replaced by the caller's group when answered
    rule["version"] = 3;
    rule["killSwitch"] = false;
    return rule;
}
} // namespace

void seedConnectionConfigs(SandboxState &state)
{
    const RegionSeed regions[] = {
        {"CN", "cn-entry.sandbox.trevo.dev", {"223.5.5.5", "119.29.29.29"},
         {"DOMAIN-SUFFIX,trevo.network,DIRECT", "GEOSITE,cn,DIRECT", "GEOIP,CN,DIRECT", "MATCH,smart"},
         {"DOMAIN-SUFFIX,acme-intranet.cn,DIRECT"}},
        {"US", "us-entry.sandbox.trevo.dev", {"1.1.1.1", "8.8.8.8"},
         {"DOMAIN-SUFFIX,trevo.network,DIRECT", "GEOIP,US,DIRECT", "MATCH,smart"}, {}},
        {"JP", "jp-entry.sandbox.trevo.dev", {"1.1.1.1", "9.9.9.9"},
         {"DOMAIN-SUFFIX,trevo.network,DIRECT", "GEOIP,JP,DIRECT", "MATCH,smart"},
         {"DOMAIN-KEYWORD,intranet,DIRECT"}},
        {"", "global-entry.sandbox.trevo.dev", {"1.1.1.1", "8.8.8.8"},
         {"DOMAIN-SUFFIX,trevo.network,DIRECT", "MATCH,smart"}, {}},
    };
    for (const auto &region : regions) {
        state.content.pickUpConfigs.insert(QString::fromLatin1(region.country), pickUpConfig(region));
        state.content.groupRules.insert(QString::fromLatin1(region.country), groupRule(region));
    }
}

void pointProxiesAtRelay(SandboxState &state, quint16 relayPort)
{
    for (SandboxJson &config : state.content.pickUpConfigs) {
        if (!config.contains("proxies") || !config["proxies"].is_array())
            continue;
        for (SandboxJson &entry : config["proxies"]) {
            if (entry.is_object() && entry.value("server", std::string()) == "127.0.0.1")
                entry["port"] = std::to_string(relayPort);
        }
    }
}
