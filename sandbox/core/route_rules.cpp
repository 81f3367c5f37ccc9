/*
 * Parses rule text into Rule values and matches a host against a list of them in order, where the
 * first match decides. Host names and name payloads are both lower-cased and stripped of one
 * trailing dot before comparison. IP-CIDR rules parse strict IPv4 or IPv6 text and compare the
 * prefix bit by bit. When the host is a name and the rule allows resolving, the caller's resolver
 * answer is parsed instead; an empty or unparsable answer means no match.
 */
#include "route_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace standin {

namespace {

std::string trimmed(const std::string &text)
{
    // Only spaces and tabs count as blanks; an all-blank string becomes empty.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lowerCase(std::string text)
{
    // Each byte passes through unsigned char, so tolower never receives a negative value.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> splitOn(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // Always yields at least one part, and adjacent separators give empty parts: "a,,b" splits
        // into "a", "" and "b".
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A host name as the rules compare it: lower case, without a trailing dot.
std::string normalHost(const std::string &host)
{
    std::string name = lowerCase(host);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

bool endsWithLabel(const std::string &host, const std::string &suffix)
{
    if (host == suffix)
        return true;
    return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0
           && host[host.size() - suffix.size() - 1] == '.';
}

std::optional<unsigned> decimal(const std::string &text, unsigned maximum)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses empty text, any non-digit or trailing character, an overflow and any value above
    // maximum.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > maximum)
        return std::nullopt;
    return value;
}

std::optional<std::array<std::uint8_t, 4>> parseIpv4(const std::string &text)
{
    const auto parts = splitOn(text, '.');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string &part = parts[i];
        // "010" could mean eight or ten: such text is no address.
        if (part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return std::nullopt;
        // Three digits can still exceed 255, as 256 does, and decimal refuses it.
        const auto value = decimal(part, 255);
        if (!value)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(*value);
    }
    return bytes;
}

// Groups of one side of "::"; an embedded IPv4 address may end the text.
bool parseIpv6Groups(const std::string &text, bool mayEndInIpv4, std::vector<std::uint16_t> &groups)
{
    if (text.empty())
        return true;
    const auto parts = splitOn(text, ':');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string &part = parts[i];
        if (mayEndInIpv4 && i + 1 == parts.size() && part.find('.') != std::string::npos) {
            const auto v4 = parseIpv4(part);
            if (!v4)
                return false;
            groups.push_back(static_cast<std::uint16_t>((*v4)[0] << 8 | (*v4)[1]));
            groups.push_back(static_cast<std::uint16_t>((*v4)[2] << 8 | (*v4)[3]));
            continue;
        }
        // An empty group comes from a stray single colon or a colon at either end, and it is
        // refused, as is a group of more than four hex digits.
        if (part.empty() || part.size() > 4)
            return false;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value, 16);
        if (error != std::errc() || end != part.data() + part.size())
            return false;
        groups.push_back(static_cast<std::uint16_t>(value));
    }
    return true;
}

std::optional<std::array<std::uint8_t, 16>> parseIpv6(const std::string &text)
{
    const auto gap = text.find("::");
    std::vector<std::uint16_t> head;
    std::vector<std::uint16_t> tail;
    if (gap == std::string::npos) {
        // Without "::" exactly eight groups are needed, where an IPv4 tail counts as two.
        if (!parseIpv6Groups(text, true, head) || head.size() != 8)
            return std::nullopt;
    } else {
        const std::string after = text.substr(gap + 2);
        // A second "::" is refused. Only the right side may end in IPv4, and the two sides
        // together hold at most seven groups, since the gap stands for at least one zero group.
        if (after.find("::") != std::string::npos || !parseIpv6Groups(text.substr(0, gap), false, head)
            || !parseIpv6Groups(after, true, tail) || head.size() + tail.size() > 7)
            return std::nullopt;
    }
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < head.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(head[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(head[i] & 0xff);
    }
    // The tail is right-aligned and the zero bytes between are the gap: in 2001:db8::1 the head
    // fills groups 0 and 1 and the tail sits in group 7.
    const std::size_t tailStart = 8 - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        bytes[2 * (tailStart + i)] = static_cast<std::uint8_t>(tail[i] >> 8);
        bytes[2 * (tailStart + i) + 1] = static_cast<std::uint8_t>(tail[i] & 0xff);
    }
    return bytes;
}

bool inRange(const IpAddress &address, const std::string &cidr)
{
    const auto slash = cidr.find('/');
    const auto network = parseIpAddress(cidr.substr(0, slash));
    // A different family never matches, so an IPv4 host against an IPv6 range is false.
    if (!network || network->v6 != address.v6)
        return false;
    const unsigned width = address.v6 ? 128 : 32;
    // No slash means one host, prefix 32 or 128; a prefix beyond the width or not numeric makes
    // the rule never match.
    const auto prefix = slash == std::string::npos ? std::optional(width) : decimal(cidr.substr(slash + 1), width);
    if (!prefix)
        return false;
    for (unsigned bit = 0; bit < *prefix; ++bit) {
        const unsigned mask = 0x80u >> (bit % 8);
        if ((address.bytes[bit / 8] & mask) != (network->bytes[bit / 8] & mask))
            return false;
    }
    return true;
}

} // namespace

std::optional<IpAddress> parseIpAddress(const std::string &text)
{
    IpAddress address;
    // Dotted IPv4 is tried first; its bytes fill the first four slots and v6 stays false.
    if (const auto v4 = parseIpv4(text)) {
        std::copy(v4->begin(), v4->end(), address.bytes.begin());
        return address;
    }
    // A zone ("fe80::1%eth0") names the interface, not the address.
    const auto v6 = parseIpv6(text.substr(0, text.find('%')));
    if (!v6)
        return std::nullopt;
    address.v6 = true;
    address.bytes = *v6;
    return address;
}

std::optional<Rule> parseRule(const std::string &text)
{
    // splitOn always yields at least one part, so parts[0] exists even for empty text.
    std::vector<std::string> parts = splitOn(text, ',');
    for (auto &part : parts)
        part = trimmed(part);
    Rule rule;
    rule.text = text;
    const std::string type = lowerCase(parts[0]);
    // MATCH and FINAL take their target from the second field; any later fields are ignored.
    if (type == "match" || type == "final") {
        if (parts.size() < 2 || parts[1].empty())
            return std::nullopt;
        rule.kind = RuleKind::match;
        rule.target = parts[1];
        return rule;
    }
    if (parts.size() < 3 || parts[2].empty())
        return std::nullopt;
    rule.payload = parts[1];
    rule.target = parts[2];
    // Fields from the fourth on are options, compared without regard to case, and no-resolve is
    // the only one read.
    for (std::size_t i = 3; i < parts.size(); ++i)
        rule.noResolve = rule.noResolve || lowerCase(parts[i]) == "no-resolve";
    if (type == "domain-suffix")
        rule.kind = RuleKind::domainSuffix;
    else if (type == "domain")
        rule.kind = RuleKind::domain;
    else if (type == "domain-keyword")
        rule.kind = RuleKind::domainKeyword;
    else if (type == "ip-cidr" || type == "ip-cidr6")
        rule.kind = RuleKind::ipCidr;
    else
        rule.kind = RuleKind::neverMatches; // GEOIP, GEOSITE and the types the stand-in does not know
    // CIDR payloads stay as written; name payloads are normalised the same way as the hosts they
    // meet.
    if (rule.kind != RuleKind::ipCidr)
        rule.payload = normalHost(rule.payload);
    return rule;
}

bool ruleMatches(const Rule &rule, const std::string &host, const NameResolver &resolve)
{
    const std::string name = normalHost(host);
    switch (rule.kind) {
    case RuleKind::domainSuffix:
        return endsWithLabel(name, rule.payload);
    case RuleKind::domain:
        return name == rule.payload;
    case RuleKind::domainKeyword:
        // An empty keyword would be found in every name, so it matches none.
        return !rule.payload.empty() && name.find(rule.payload) != std::string::npos;
    case RuleKind::ipCidr: {
        // The raw host is parsed first, so an address literal never goes to the resolver.
        auto address = parseIpAddress(host);
        if (!address && !rule.noResolve && resolve)
            address = parseIpAddress(resolve(host));
        return address && inRange(*address, rule.payload);
    }
    case RuleKind::match:
        return true;
    case RuleKind::neverMatches:
        return false;
    }
    return false;
}

std::optional<std::size_t> firstMatchingRule(const std::vector<Rule> &rules, const std::string &host,
                                             const NameResolver &resolve)
{
    // The lowest index that matches wins, so a MATCH rule placed early hides every rule after it.
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (ruleMatches(rules[i], host, resolve))
            return i;
    }
    return std::nullopt;
}

} // namespace standin
