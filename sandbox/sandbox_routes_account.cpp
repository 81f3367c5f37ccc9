// Sign-in, session tokens, sign-up, password reset and device removal: the
// calls that identify the user by their body rather than by "x-token".

#include "sandbox_auth.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <variant>

namespace {
// Thirty days in seconds, 30 × 24 × 3600 = 2,592,000, added to the current time to give the
// reported expiresAt.
constexpr qint64 sessionLifetimeSeconds = 30LL * 24 * 3600;

SandboxReply loginFailed()
{
    return SandboxReply::error(400, QStringLiteral("ERR_LOGIN_FAILED"), QStringLiteral("Incorrect email or password"));
}

SandboxReply wrongCode()
{
    return SandboxReply::error(400, QStringLiteral("ERR_VERIFY_CODE"),
                               QStringLiteral("Incorrect or expired verification code"));
}

SandboxReply accountExists()
{
    return SandboxReply::error(400, QStringLiteral("ERR_ACCOUNT_EXISTS"), QStringLiteral("This email is already registered"));
}

SandboxReply passwordTooShort()
{
    return SandboxReply::error(400, QStringLiteral("ERR_PASSWORD_INVALID"),
                               QStringLiteral("Passwords must be at least 8 characters."));
}

// A password field that decipherPassword cannot read gets the generic invalid-parameter refusal,
// not a login or length error.
SandboxReply unreadablePassword()
{
    return invalidParameter(QStringLiteral("The password is not in the expected encrypted form"));
}

QString newInviteCode()
{
    // sizeof(alphabet) - 1 leaves out the terminating NUL, so bounded(32) picks one of 32 letters
    // and digits, a set without I, O, 0 or 1.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 6; ++i)
        code.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]));
    return code;
}

// The first sign-in step checks the e-mail and the deciphered password against the store and
// answers a base token, which v2GetToken later passes to takeBaseToken.
SandboxReply v2Login(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    const auto email = body ? sjson::nonEmptyText(*body, "username") : std::nullopt;
    if (!email)
        return invalidParameter(QStringLiteral("Email can not be empty"));
    const auto password = decipherPassword(*body, "password");
    // An unreadable password is refused before any account lookup.
    if (!password)
        return unreadablePassword();
    const SandboxAccount *account = state.store.accountByEmail(*email);
    // One answer for an unknown address and a wrong password, so that the
    // answer does not tell which addresses have accounts.
    if (!account || !account->hasPassword() || account->password != *password)
        return loginFailed();
    return SandboxReply::ok({{"baseToken", state.sessions.issueBaseToken(account->uuid).toStdString()}});
}

SandboxReply v2GetToken(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    // Every key must be present as text, even an empty one; only deviceCode must then be
    // non-empty.
    for (const char *key : {"flag", "deviceType", "deviceName", "deviceOs", "deviceCode", "token", "fcmToken"}) {
        if (!sjson::text(*body, key))
            return invalidParameter(QStringLiteral("\"%1\" is required").arg(QLatin1String(key)));
    }
    const QString deviceCode = *sjson::text(*body, "deviceCode");
    if (deviceCode.isEmpty())
        return invalidParameter(QStringLiteral("\"deviceCode\" can not be empty"));
    // If takeBaseToken yields no user, or that user's account no longer exists, the answer is 401,
    // telling the client to sign in again.
    const auto uuid = state.sessions.takeBaseToken(*sjson::text(*body, "token"));
    if (!uuid || !state.store.accountByUuid(*uuid))
        return SandboxReply::error(401, QStringLiteral("ERR_INVALID_TOKEN"),
                                   QStringLiteral("The sign-in has expired, please sign in again"));

    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    // The device record for this user and code is filled from the body and marked online.
    // loginDateMs is in milliseconds and updatedAt in seconds, both from one clock reading.
    SandboxDevice &device = state.store.upsertDevice(*uuid, deviceCode);
    device.name = *sjson::text(*body, "deviceName");
    device.os = *sjson::text(*body, "deviceOs");
    device.type = *sjson::text(*body, "deviceType");
    device.fcmToken = *sjson::text(*body, "fcmToken");
    device.isOnline = true;
    device.loginDateMs = nowMs;
    device.updatedAt = nowMs / 1000;

    // The session is opened under the device code, which is the key that logout and device removal
    // later end it by.
    const QString token = state.sessions.open(*uuid, deviceCode, *sjson::text(*body, "flag"));
    return SandboxReply::ok({{"deviceCode", deviceCode.toStdString()},
                             {"expiresAt", nowMs / 1000 + sessionLifetimeSeconds},
                             {"token", token.toStdString()}});
}

SandboxReply logout(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    // Missing fields default to empty strings, so even a body without userUuid ends in success.
    const QString uuid = sjson::text(*body, "userUuid").value_or(QString());
    const QString deviceCode = sjson::text(*body, "deviceCode").value_or(QString());
    if (SandboxDevice *device = state.store.device(uuid, deviceCode)) {
        device->isOnline = false;
        device->updatedAt = QDateTime::currentSecsSinceEpoch();
    }
    state.sessions.endDevice(uuid, deviceCode);
    // Signing out twice, or for a session the service no longer knows, is not an error.
    return SandboxReply::ok();
}

// Gives the address only when it is non-empty text that looksLikeEmail accepts; a missing body and
// a malformed address are refused alike.
std::optional<QString> emailFrom(const std::optional<SandboxJson> &body, const char *key = "email")
{
    const auto email = body ? sjson::nonEmptyText(*body, key) : std::nullopt;
    if (!email || !looksLikeEmail(*email))
        return std::nullopt;
    return email;
}

SandboxReply sendSignUpCode(const SandboxRequest &request, SandboxState &state)
{
    const auto email = emailFrom(request.jsonObject());
    if (!email)
        return invalidParameter(QStringLiteral("Email is invalid"));
    // No code is sent for an address that already has an account.
    if (state.store.accountByEmail(*email))
        return accountExists();
    state.mailbox.sendCode(*email, QStringLiteral("register"));
    return SandboxReply::ok();
}

// The e-mail, the new password and the e-mailed code of a sign-up or a
// password reset, checked in that order: the password or a refusal.
std::variant<QString, SandboxReply> checkedNewPassword(const std::optional<SandboxJson> &body, SandboxState &state,
                                                       const QString &email, const QString &purpose,
                                                       const char *codeKey)
{
    // *body is read unchecked, so callers reach this only after emailFrom has succeeded, which
    // needs a body.
    const auto password = decipherPassword(*body, "password");
    if (!password)
        return unreadablePassword();
    if (!acceptablePassword(*password))
        return passwordTooShort();
    // A missing code is passed as an empty string. The code is only checked here, not consumed;
    // callers consume it once the whole request has succeeded.
    if (!state.mailbox.checkCode(email, purpose, sjson::text(*body, codeKey).value_or(QString())))
        return wrongCode();
    return *password;
}

SandboxReply signUp(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    const auto email = emailFrom(body);
    if (!email)
        return invalidParameter(QStringLiteral("Email is invalid"));
    const auto checked = checkedNewPassword(body, state, *email, QStringLiteral("register"), "verifyCode");
    if (const auto *refusal = std::get_if<SandboxReply>(&checked))
        return *refusal;
    const QString password = std::get<QString>(checked);
    // The existence check follows the code check, so a correct code for an address already taken
    // answers ERR_ACCOUNT_EXISTS and the code stays unconsumed.
    if (state.store.accountByEmail(*email))
        return accountExists();

    const QString shareCode = sjson::text(*body, "shareCode").value_or(QString());
    // An unknown share code is ignored, not refused. A matched inviter gets one more success and
    // inviteGiftHour / 24 reward days in integer division, so 72 hours give 3 days and 36 give 1.
    if (SandboxAccount *inviter = shareCode.isEmpty() ? nullptr : state.store.accountByInviteCode(shareCode)) {
        inviter->inviteSuccessNum += 1;
        inviter->rewardDays += state.content.inviteGiftHour / 24;
    }
    // The new account gets a random UUID without braces, a fresh invite code and the deciphered
    // password.
    SandboxAccount account =
        SandboxAccount::standard(QUuid::createUuid().toString(QUuid::WithoutBraces), *email, newInviteCode());
    account.password = password;
    state.store.addAccount(account);
    // The code is consumed last, once every check has passed.
    state.mailbox.consumeCode(*email, QStringLiteral("register"));
    return SandboxReply::ok();
}

SandboxReply sendResetCode(const SandboxRequest &request, SandboxState &state)
{
    const auto email = emailFrom(request.jsonObject());
    if (!email)
        return invalidParameter(QStringLiteral("Email is invalid"));
    // Unlike sign-in, this answer reveals whether an address has an account: unknown addresses get
    // 404.
    if (!state.store.accountByEmail(*email))
        return SandboxReply::error(404, QStringLiteral("ERR_ACCOUNT_NOT_EXIST"),
                                   QStringLiteral("No account is registered with this email"));
    state.mailbox.sendCode(*email, QStringLiteral("forgetPwd"));
    return SandboxReply::ok();
}

SandboxReply resetPassword(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    const auto email = emailFrom(body);
    if (!email)
        return invalidParameter(QStringLiteral("Email is invalid"));
    const auto checked = checkedNewPassword(body, state, *email, QStringLiteral("forgetPwd"), "code");
    if (const auto *refusal = std::get_if<SandboxReply>(&checked))
        return *refusal;
    const QString password = std::get<QString>(checked);
    SandboxAccount *account = state.store.accountByEmail(*email);
    if (!account)
        return SandboxReply::error(404, QStringLiteral("ERR_ACCOUNT_NOT_EXIST"),
                                   QStringLiteral("No account is registered with this email"));
    // The password is replaced first, then the code consumed, then markPasswordChanged is called;
    // a wrong code leaves the account untouched.
    account->password = password;
    state.mailbox.consumeCode(*email, QStringLiteral("forgetPwd"));
    state.sessions.markPasswordChanged(account->uuid);
    return SandboxReply::ok();
}

SandboxReply removeDevices(const SandboxRequest &request, SandboxState &state)
{
    const auto body = request.jsonObject();
    if (!body)
        return invalidParameter(QStringLiteral("The request body must be a JSON object"));
    if (sjson::text(*body, "flag").value_or(QString()) != QLatin1String("xtoken"))
        return invalidParameter(QStringLiteral("Unsupported \"flag\""));
    const QString token = sjson::text(*body, "token").value_or(QString());
    if (auto refusal = checkSessionToken(token, state))
        return *refusal;
    const QString uuid = state.sessions.find(token)->userUuid;

    const auto ids = body->find("deviceIds");
    if (ids == body->end() || !ids->is_array() || ids->empty())
        return invalidParameter(QStringLiteral("\"deviceIds\" must be a non-empty list of device numbers"));
    QList<qint64> wanted;
    for (const auto &id : *ids) {
        // Only JSON integers pass, so 3.0 or "3" is refused.
        if (!id.is_number_integer())
            return invalidParameter(QStringLiteral("\"deviceIds\" must hold integers"));
        wanted.append(id.get<qint64>());
    }
    // All ids are checked before any removal. A list with one unknown id, such as [3, 99] where
    // only 3 exists, removes nothing and answers 404.
    const auto devices = state.store.devicesOf(uuid);
    for (qint64 id : wanted) {
        if (std::none_of(devices.begin(), devices.end(), [&](const SandboxDevice &d) { return d.deviceID == id; }))
            return SandboxReply::error(404, QStringLiteral("ERR_DEVICE_NOT_FOUND"),
                                       QStringLiteral("Device %1 is not signed in to this account").arg(id));
    }
    for (qint64 id : wanted) {
        // removeDevice hands back the removed device's code, which is used to end its sessions and
        // to call any onDeviceRemoved callback set on the state.
        if (const auto code = state.store.removeDevice(uuid, id)) {
            state.sessions.endDevice(uuid, *code);
            if (state.onDeviceRemoved)
                state.onDeviceRemoved(uuid, *code);
        }
    }
    return SandboxReply::ok();
}
} // namespace

// All eight routes are POST with exact paths; password reset and device removal sit under
// clientUserApi, the rest under baseApi.
void addAccountRoutes(SandboxRouter &router)
{
    using namespace sandbox_path;
    router.add("POST", baseApi + QStringLiteral("/V2Login"), v2Login);
    router.add("POST", baseApi + QStringLiteral("/V2GetToken"), v2GetToken);
    router.add("POST", baseApi + QStringLiteral("/logout"), logout);
    router.add("POST", baseApi + QStringLiteral("/register/email/sendCode"), sendSignUpCode);
    router.add("POST", baseApi + QStringLiteral("/register/check"), signUp);
    router.add("POST", clientUserApi + QStringLiteral("/forgetPwd/send"), sendResetCode);
    router.add("POST", clientUserApi + QStringLiteral("/forgetPwd/check"), resetPassword);
    router.add("POST", clientUserApi + QStringLiteral("/V2Offline"), removeDevices);
}
