// What a connect needs: the regional check, the caller's IP information and
// the per-country pick-up point configuration and group rules.

#include "sandbox_auth.h"

namespace {
QString countryOf(const SandboxRequest &request)
{
    // The country is trimmed and upper-cased, so " us" and "US" select the same group rule and
    // pick-up configuration.
    return request.queryValue(QStringLiteral("country")).trimmed().toUpper();
}

SandboxReply groupRule(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    // When the per-country rule is an object holding "groupID", that value is replaced with the
    // caller's own account groupID; rules of any other shape pass through unchanged.
    SandboxJson rule = state.content.groupRuleFor(countryOf(request));
    if (rule.is_object() && rule.contains("groupID"))
        rule["groupID"] = caller.account(state).groupID;
    return SandboxReply::ok(rule);
}

SandboxReply pickUpConfig(const SandboxRequest &request, SandboxState &state, const SandboxCaller &)
{
    return SandboxReply::ok(state.content.pickUpConfigFor(countryOf(request)));
}

SandboxReply regionalCheck(const SandboxRequest &, SandboxState &state, const SandboxCaller &)
{
    // The check ignores the request and uses the sandbox's configured ipCountry; a
    // case-insensitive match in blockedCountries yields 403 ERR_COUNTRY_BLACKLIST, anything else
    // an empty ok.
    if (state.content.blockedCountries.contains(state.content.ipCountry.toUpper(), Qt::CaseInsensitive))
        return SandboxReply::error(403, QStringLiteral("ERR_COUNTRY_BLACKLIST"),
                                   QStringLiteral("Due to policy, this service is not available in your country."));
    return SandboxReply::ok();
}

SandboxReply ipInfo(const SandboxRequest &, SandboxState &state)
{
    return SandboxReply::json(state.content.ipInfo());
}
} // namespace

void addConnectionRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    router.add("GET", groupRuleApi + QStringLiteral("/get"), withSession(groupRule));
    router.add("GET", pickUpPointApi + QStringLiteral("/config"), withSession(pickUpConfig));
    router.add("GET", baseClientUserApi + QStringLiteral("/regionalRestrict/check"), withSession(regionalCheck));
    // Registered without withSession, so IP information is served to callers that hold no session.
    router.add("GET", QStringLiteral("/getIpInfo"), ipInfo);
}
