// The stand-in core's rule matcher (sandbox/core/route_rules.h): which rule
// a host meets first, and how each rule type reads its payload.

#include "route_rules.h"

#include <gtest/gtest.h>

#include <map>

namespace {
using standin::firstMatchingRule;
using standin::parseRule;
using standin::Rule;

// Names the IP rules may resolve; any other name stays unresolved.
std::string resolveFromTable(const std::string &host)
{
    // Holds one IPv4 name and one IPv6 name, so both IP-CIDR and IP-CIDR6 rules can be tried
    // against a host that has to be resolved first; the map is built once, on the first call.
    static const std::map<std::string, std::string> table = {{"intranet.example", "10.1.2.3"},
                                                             {"v6.example", "2001:db8::7"}};
    // A name missing from the table gets an empty result, and the cases with unknown.example
    // expect such a host to meet no IP rule.
    const auto it = table.find(host);
    return it == table.end() ? std::string() : it->second;
}

// Parses one rule and matches it on its own, so a value in the result means this one rule matched;
// text that does not parse fails the test and counts as no match.
std::optional<std::size_t> matchOne(const std::string &ruleText, const std::string &host)
{
    const auto rule = parseRule(ruleText);
    // The rule text is streamed so the failure names the case that did not parse.
    EXPECT_TRUE(rule.has_value()) << ruleText;
    if (!rule)
        return std::nullopt;
    // The rule is the only element of the list, so a match can only come back as index 0.
    return firstMatchingRule({*rule}, host, resolveFromTable);
}
} // namespace

TEST(StandinRouteRules, EachRuleTypeMatchesWhatItShouldAndNothingElse)
{
    struct Case {
        const char *rule;
        const char *host;
        bool matches;
    };
    const Case cases[] = {
        {"DOMAIN-SUFFIX,example.com,p", "example.com", true},
        {"DOMAIN-SUFFIX,example.com,p", "www.EXAMPLE.com", true},
        {"DOMAIN-SUFFIX,example.com,p", "a.b.example.com.", true},
        {"DOMAIN-SUFFIX,example.com,p", "badexample.com", false},
        {"DOMAIN-SUFFIX,example.com,p", "example.com.evil", false},
        {"DOMAIN,api.example.com,p", "api.example.com", true},
        {"DOMAIN,api.example.com,p", "x.api.example.com", false},
        {"DOMAIN-KEYWORD,intranet,DIRECT", "my-INTRANET.acme.cn", true},
        {"DOMAIN-KEYWORD,intranet,DIRECT", "internet.acme.cn", false},
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve", "10.200.3.4", true},
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve", "11.0.0.1", false},
        {"IP-CIDR,192.168.1.128/25,DIRECT", "192.168.1.127", false},
        {"IP-CIDR,192.168.1.128/25,DIRECT", "192.168.1.200", true},
        {"IP-CIDR,0.0.0.0/0,DIRECT", "8.8.8.8", true},
        {"IP-CIDR,10.0.0.0/8,DIRECT", "intranet.example", true},             // resolved first
        {"IP-CIDR,10.0.0.0/8,DIRECT,no-resolve", "intranet.example", false}, // never resolved
        {"IP-CIDR,10.0.0.0/8,DIRECT", "unknown.example", false},
        {"IP-CIDR,10.0.0.0/8,DIRECT", "010.1.1.1", false}, // not an address
        {"IP-CIDR6,2001:db8::/32,p", "2001:DB8:0:1::5", true},
        {"IP-CIDR6,2001:db8::/32,p", "2001:db9::5", false},
        {"IP-CIDR6,2001:db8::/32,p", "v6.example", true},
        {"IP-CIDR6,::ffff:0:0/96,p", "::ffff:10.0.0.1", true},
        {"IP-CIDR,10.0.0.0/8,DIRECT", "::ffff:10.0.0.1", false}, // the other family
        {"IP-CIDR,::1/128,DIRECT", "::1", true},
        {"IP-CIDR,::1/128,DIRECT", "1::", false},
        {"GEOIP,CN,DIRECT", "baidu.com", false},  // no country database in the stand-in
        {"GEOSITE,cn,DIRECT", "baidu.com", false},
        {"PROCESS-NAME,curl,DIRECT", "baidu.com", false},
        {"MATCH,smart", "anything.at.all", true},
        {" DOMAIN-SUFFIX , spaced.example , p ", "a.spaced.example", true},
    };
    // Only whether a match was found is compared; which index matched is checked in the next test.
    for (const Case &c : cases)
        EXPECT_EQ(matchOne(c.rule, c.host).has_value(), c.matches) << c.rule << " / " << c.host;
}

TEST(StandinRouteRules, TheFirstMatchingRuleWinsAndItsTargetIsKept)
{
    // Order matters: the GEOIP rule sits before the 127/8 rule and MATCH is last, so the catch-all
    // wins only when nothing earlier does.
    std::vector<Rule> rules;
    // The parsed result is dereferenced without a check, so each of these texts has to parse.
    for (const char *text : {"DOMAIN,exact.example,REJECT", "DOMAIN-SUFFIX,example,entry-main", "GEOIP,CN,DIRECT",
                             "IP-CIDR,127.0.0.0/8,DIRECT,no-resolve", "MATCH,smart"})
        rules.push_back(*parseRule(text));
    struct Case {
        const char *host;
        std::size_t rule;
        const char *target;
    };
    for (const Case &c : {Case{"exact.example", 0, "REJECT"}, Case{"other.example", 1, "entry-main"},
                          Case{"127.0.0.1", 3, "DIRECT"}, Case{"elsewhere.org", 4, "smart"}}) {
        const auto index = firstMatchingRule(rules, c.host, resolveFromTable);
        ASSERT_TRUE(index.has_value()) << c.host;
        EXPECT_EQ(*index, c.rule) << c.host;
        EXPECT_EQ(rules[*index].target, c.target) << c.host;
    }
    // With the trailing MATCH gone there is no catch-all, so an unmatched host gets nullopt rather
    // than a default target.
    rules.pop_back();
    EXPECT_FALSE(firstMatchingRule(rules, "elsewhere.org", resolveFromTable).has_value()) << "without MATCH nothing meets it";
}

TEST(StandinRouteRules, RulesWithoutATargetAreNotRules)
{
    // A rule needs a non-empty target field; MATCH takes no payload, so its second field is the
    // target and a bare or empty one is rejected.
    for (const char *text : {"", "MATCH", "MATCH,", "DOMAIN-SUFFIX,example.com", "DOMAIN-SUFFIX,example.com,"})
        EXPECT_FALSE(parseRule(text).has_value()) << '"' << text << '"';
    // Fields after the target are options: no-resolve sets noResolve and leaves the target as
    // DIRECT.
    const auto withOptions = parseRule("IP-CIDR,10.0.0.0/8,DIRECT,no-resolve");
    ASSERT_TRUE(withOptions.has_value());
    EXPECT_EQ(withOptions->target, "DIRECT");
    EXPECT_TRUE(withOptions->noResolve);
}
