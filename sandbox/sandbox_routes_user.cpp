// The signed-in user's own record, password, account deletion and device list.

#include "sandbox_auth.h"

namespace {
// Builds the getInfo record from the stored account and the caller's token. loginType comes from
// the session found by that token and is null when none is found.
SandboxJson userRecord(const SandboxAccount &account, const SandboxCaller &caller, SandboxState &state)
{
    const SandboxSession *session = state.sessions.find(caller.token);
    SandboxJson record = SandboxJson::object();
    record["ID"] = account.id;
    record["platform"] = sjson::str(account.platform);
    record["queryPlatform"] = sjson::str(account.queryPlatform);
    record["pickUpDomain"] = sjson::str(account.pickUpDomain);
    record["routerName"] = sjson::str(account.routerName);
    record["uuid"] = sjson::str(account.uuid);
    record["email"] = sjson::str(account.email);
    record["groupID"] = account.groupID;
    record["groupName"] = sjson::str(account.groupName);
    record["companyID"] = account.companyID;
    record["companyName"] = sjson::str(account.companyName);
    // Stays true until a password is set, which initPwd then allows.
    record["pwdIsNull"] = !account.hasPassword();
    record["isToB"] = account.isToB;
    record["token"] = sjson::str(caller.token);
    // Always null in this record; the token field carries the caller's own token.
    record["baseToken"] = nullptr;
    record["loginType"] = session ? sjson::str(session->loginType) : SandboxJson();
    return record;
}

SandboxReply getInfo(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    return SandboxReply::ok(userRecord(caller.account(state), caller, state));
}

// Sets a first password, with checks in this order: the body must yield a deciphered password,
// that password must pass acceptablePassword, and the account must not have one yet. An account
// that already has a password gets ERR_PASSWORD_EXISTS and has to use modifyPwd.
SandboxReply initPassword(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const auto body = request.jsonObject();
    const auto password = body ? decipherPassword(*body, "password") : std::nullopt;
    if (!password)
        return invalidParameter(QStringLiteral("The password is not in the expected encrypted form"));
    if (!acceptablePassword(*password))
        return SandboxReply::error(400, QStringLiteral("ERR_PASSWORD_INVALID"),
                                   QStringLiteral("Passwords must be at least 8 characters."));
    SandboxAccount &account = caller.account(state);
    if (account.hasPassword())
        return SandboxReply::error(400, QStringLiteral("ERR_PASSWORD_EXISTS"),
                                   QStringLiteral("This account already has a password"));
    account.password = *password;
    return SandboxReply::ok();
}

// Changes the password only when the deciphered old one equals the stored one, so an account
// without a password always gets ERR_OLD_PASSWORD here. Both fields are deciphered before either
// is checked, so one malformed field fails the whole request.
SandboxReply modifyPassword(const SandboxRequest &request, SandboxState &state, const SandboxCaller &caller)
{
    const auto body = request.jsonObject();
    const auto oldPassword = body ? decipherPassword(*body, "oldPwd") : std::nullopt;
    const auto newPassword = body ? decipherPassword(*body, "newPwd") : std::nullopt;
    if (!oldPassword || !newPassword)
        return invalidParameter(QStringLiteral("The passwords are not in the expected encrypted form"));
    SandboxAccount &account = caller.account(state);
    if (!account.hasPassword() || account.password != *oldPassword)
        return SandboxReply::error(400, QStringLiteral("ERR_OLD_PASSWORD"), QStringLiteral("Current password is incorrect"));
    if (!acceptablePassword(*newPassword))
        return SandboxReply::error(400, QStringLiteral("ERR_PASSWORD_INVALID"),
                                   QStringLiteral("Passwords must be at least 8 characters."));
    account.password = *newPassword;
    // The other devices must sign in again with the new password.
    state.sessions.markPasswordChanged(account.uuid, caller.token);
    return SandboxReply::ok();
}

// Ends the account's sessions before removing the account, using the user uuid resolved from the
// caller's session.
SandboxReply destroyAccount(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    const QString uuid = caller.userUuid;
    state.sessions.endAccount(uuid);
    state.store.removeAccount(uuid);
    return SandboxReply::ok();
}

// Lists the caller's devices and marks as current the one whose code equals the caller's device
// code.
SandboxReply deviceList(const SandboxRequest &, SandboxState &state, const SandboxCaller &caller)
{
    SandboxJson list = SandboxJson::array();
    for (const SandboxDevice &device : state.store.devicesOf(caller.userUuid)) {
        SandboxJson entry = SandboxJson::object();
        entry["isCurrent"] = device.code == caller.deviceCode;
        entry["code"] = sjson::str(device.code);
        // deviceID is sent as a decimal string, not as a number.
        entry["deviceID"] = std::to_string(device.deviceID);
        entry["isOnline"] = device.isOnline;
        entry["name"] = sjson::str(device.name);
        entry["os"] = sjson::str(device.os);
        entry["type"] = sjson::str(device.type);
        // updatedAt stays in seconds, unlike loginDate.
        entry["updatedAt"] = device.updatedAt;
        entry["userUuid"] = sjson::str(device.userUuid);
        // Milliseconds: the device list computes "Logged in ... ago" from it.
        entry["loginDate"] = device.loginDateMs;
        list.push_back(entry);
    }
    return SandboxReply::ok(list);
}
} // namespace

// Every user route is wrapped by withSession, so each handler receives the caller resolved from
// the request.
void addUserRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    router.add("GET", baseClientUserApi + QStringLiteral("/getInfo"), withSession(getInfo));
    router.add("POST", baseClientUserApi + QStringLiteral("/initPwd"), withSession(initPassword));
    router.add("POST", baseClientUserApi + QStringLiteral("/modifyPwd"), withSession(modifyPassword));
    router.add("POST", baseClientUserApi + QStringLiteral("/destroyData"), withSession(destroyAccount));
    router.add("GET", deviceApi + QStringLiteral("/list"), withSession(deviceList));
}
