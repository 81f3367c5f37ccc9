#pragma once
// The rules of the core's configuration and the matcher that picks the first
// one a request's host meets. Plain C++ without sockets, shared with the
// tests.
//
// Rule texts: "TYPE,payload,target[,option...]", and "MATCH,target".
//   DOMAIN-SUFFIX  the name itself or any name under it ("a.com": a.com, x.a.com, not xa.com)
//   DOMAIN         exactly the name
//   DOMAIN-KEYWORD any name that contains the text
//   IP-CIDR, IP-CIDR6  an address in the range; a name is resolved first
//                  unless the rule carries the option "no-resolve"
//   MATCH          every request
// Names compare without regard to letter case. GEOIP and GEOSITE never
// match here: the stand-in has no country database or site lists to ask, so
// such requests fall through to the later rules (in the demo data: MATCH).
// Types the stand-in does not know never match either.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

enum class RuleKind { domainSuffix, domain, domainKeyword, ipCidr, match, neverMatches };

struct Rule {
    std::string text;    // as written, for the route journal
    RuleKind kind = RuleKind::neverMatches;
    std::string payload; // lower case for the name kinds
    std::string target;  // a proxy or group name, "DIRECT" or "REJECT"
    bool noResolve = false;
};

// Reads one rule; none when it has no target.
std::optional<Rule> parseRule(const std::string &text);

// The address a name stands for, as text ("" when it does not resolve).
using NameResolver = std::function<std::string(const std::string &host)>;

bool ruleMatches(const Rule &rule, const std::string &host, const NameResolver &resolve);

// The index of the first rule the host meets; none when it meets none.
std::optional<std::size_t> firstMatchingRule(const std::vector<Rule> &rules, const std::string &host,
                                             const NameResolver &resolve);

struct IpAddress {
    bool v6 = false;
    std::array<std::uint8_t, 16> bytes{}; // an IPv4 address in the first four
};

// Dotted IPv4 (no leading zeros) or IPv6 text, with embedded IPv4 tail;
// none for anything else.
std::optional<IpAddress> parseIpAddress(const std::string &text);

} // namespace standin
