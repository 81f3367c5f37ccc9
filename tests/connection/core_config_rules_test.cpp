/*
 * Checks how handleRules combines the cached default rules with the company rules for each connect
 * type. Company rules go, in their own order, before the first default rule that starts with
 * "GEO". If there is none, they go before "MATCH,smart", and if that is missing too they are
 * dropped. In location mode, applyConnectTypeToRules then removes every rule that starts with
 * "GEO", company rules included; smart and strategy leave the list unchanged. With no cached
 * answer, or an answer without lists, the result is empty, and the start and end are written to
 * the operation log.
 */
#include "connection/core_config_fixture.h"
#include "connection/core_config_steps.h"

namespace {
class RuleList : public CoreConfigTest {};

// Fixed rule strings, so each case can write its defaults, company rules and expected list by
// name.
const QString domain = QStringLiteral("DOMAIN-SUFFIX,trevo.network,DIRECT");
const QString geoSite = QStringLiteral("GEOSITE,cn,DIRECT");
const QString geoIp = QStringLiteral("GEOIP,CN,DIRECT");
const QString matchSmart = QStringLiteral("MATCH,smart");
const QString companyX = QStringLiteral("DOMAIN-SUFFIX,acme.example,DIRECT");
const QString companyY = QStringLiteral("IP-CIDR,10.0.0.0/8,DIRECT");
} // namespace

TEST_F(RuleList, CompanyRulesAndModeShapeTheList)
{
    struct Case {
        const char *what;
        QStringList defaults;
        QStringList company;
        ConnectType type;
        QStringList expected;
    };
    // Example from the first case: with defaults {domain, geoSite, geoIp, matchSmart}, companyX
    // and companyY are inserted at index 1, just before geoSite. The last case shows "GEO" in the
    // middle of a rule ("DOMAIN,GEO.example,...") neither sets the insert point nor gets the rule
    // removed.
    const Case cases[] = {
        {"company rules go before the first GEO rule, in their order", {domain, geoSite, geoIp, matchSmart},
         {companyX, companyY}, ConnectType::smart(), {domain, companyX, companyY, geoSite, geoIp, matchSmart}},
        {"location mode then drops every GEO rule", {domain, geoIp, matchSmart}, {companyX},
         ConnectType::location(), {domain, companyX, matchSmart}},
        {"without GEO they go before MATCH,smart", {domain, matchSmart}, {companyX}, ConnectType::smart(),
         {domain, companyX, matchSmart}},
        {"without GEO or MATCH,smart they are left out", {domain, QStringLiteral("MATCH,DIRECT")}, {companyX},
         ConnectType::strategy(), {domain, QStringLiteral("MATCH,DIRECT")}},
        {"company rules starting with GEO go in location mode too", {domain, geoIp, matchSmart},
         {QStringLiteral("GEOIP,US,DIRECT"), companyX}, ConnectType::location(), {domain, companyX, matchSmart}},
        {"no company rules: the defaults as sent", {geoIp, matchSmart}, {}, ConnectType::smart(), {geoIp, matchSmart}},
        {"a prefix counts only at the start of a rule", {QStringLiteral("DOMAIN,GEO.example,DIRECT"), matchSmart},
         {companyX}, ConnectType::location(), {QStringLiteral("DOMAIN,GEO.example,DIRECT"), companyX, matchSmart}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // cacheAnswers replaces the cached config and rule answers on each pass, so the cases do
        // not build on each other.
        cacheAnswers(serviceConfigJson(), c.defaults, c.company);
        EXPECT_EQ(ConnectUtils::handleRules(c.type), c.expected);
    }
}

TEST_F(RuleList, NoCachedRulesGiveAnEmptyListAndTheStepsAreLogged)
{
    // With no cached group rule at all, smart mode yields an empty list.
    ConnectUtils::currentGroupRule.reset();
    EXPECT_TRUE(ConnectUtils::handleRules(ConnectType::smart()).isEmpty());
    // An answer that exists but has no default or company list also yields an empty list, here in
    // location mode.
    ConnectUtils::currentGroupRule = GroupRuleResponseData{}; // an answer without lists
    EXPECT_TRUE(ConnectUtils::handleRules(ConnectType::location()).isEmpty());
    const QString log = operationLogText();
    EXPECT_TRUE(log.contains(QStringLiteral("handleRules start")));
    EXPECT_TRUE(log.contains(QStringLiteral("handleRules end")));
}

TEST_F(RuleList, ApplyingTheModeLeavesOtherModesUntouched)
{
    const QStringList rules{domain, geoIp, matchSmart};
    // Smart and strategy return the list as given. Location removes only geoIp, which is the one
    // rule starting with "GEO".
    EXPECT_EQ(CoreConfigSteps::applyConnectTypeToRules(rules, ConnectType::smart()), rules);
    EXPECT_EQ(CoreConfigSteps::applyConnectTypeToRules(rules, ConnectType::strategy()), rules);
    EXPECT_EQ(CoreConfigSteps::applyConnectTypeToRules(rules, ConnectType::location()), (QStringList{domain, matchSmart}));
}
