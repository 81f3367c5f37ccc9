// Version query and invitation description.

#include "sandbox_auth.h"

namespace {
SandboxReply versionQuery(const SandboxRequest &request, SandboxState &state, const SandboxCaller &)
{
    // The "type" query parameter picks which list of version records to return, and an empty or
    // absent value is refused before any lookup.
    const QString type = request.queryValue(QStringLiteral("type"));
    if (type.isEmpty())
        return invalidParameter(QStringLiteral("\"type\" is required"));
    // A type with no entry gives an empty array, so the reply is ok with [] rather than an error;
    // records is a local object, so the URL rewriting below never touches state.content.versions.
    SandboxJson records = state.content.versions.value(type, SandboxJson::array());
    for (auto &record : records) {
        // Only records that carry "downloadURL" are rewritten, each through state.absoluteUrl;
        // records without it pass through as stored.
        if (record.contains("downloadURL"))
            record["downloadURL"] = state.absoluteUrl(sjson::toQString(record["downloadURL"])).toStdString();
    }
    return SandboxReply::ok(records);
}

SandboxReply inviteDescription(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    // The reply is built from the session caller's own account; the invite URL is
    // state.absoluteUrl of "/invite/" followed by that account's invite code.
    const SandboxAccount &account = caller.account(state);
    return SandboxReply::ok(
        {{"inviteRegisterCode", account.inviteCode.toStdString()},
         {"inviteRegisterUrl", state.absoluteUrl(QStringLiteral("/invite/") + account.inviteCode).toStdString()},
         {"inviteSuccessNum", account.inviteSuccessNum},
         {"rewardDays", account.rewardDays},
         {"inviteGiftHour", state.content.inviteGiftHour}});
}
} // namespace

void addClientRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    router.add("GET", clientApi + QStringLiteral("/version/query"), withSession(versionQuery));
    router.add("GET", baseClientUserApi + QStringLiteral("/inviteRegister/desc"), withSession(inviteDescription));
}
