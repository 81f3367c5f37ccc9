/*
 * Holds the current user record in an observable singleton and mirrors it to the user record file.
 * checkUserLogin restores the record from that file at start. clearUserCache drops it together
 * with the connection type, the stored location and the core configuration file. File write errors
 * are logged and do not reach the caller.
 */
#include "session/user_utils.h"

#include "config/path_constant.h"
#include "global/global_state.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"

QString UserUtils::rememberedAccount;
QString UserUtils::rememberedPassword;

namespace {
// The user record file holds the session token: written whole, owner-only.
void writeUserFile(const QString &text)
{
    try {
        FileUtils::writeFile(text, PathConstant::userInfoFilePath(), /*ownerOnly=*/true);
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("userInfo.json write failed: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

UserUtils::UserModule &UserUtils::userModule()
{
    static UserModule module;
    return module;
}

QString UserUtils::getToken()
{
    const auto &user = userModule().value();
    // Empty when there is no record or the record has no token.
    return user && user->token ? *user->token : QString();
}

void UserUtils::refreshToken(const QString &token)
{
    auto &user = userModule().mutableValue();
    if (!user)
        return;
    // This changes memory only; updateUserInfoFile must run for the file to hold the new token.
    user->token = token;
}

void UserUtils::updateUserInfoFile()
{
    const auto &user = userModule().value();
    // Without a record, the file is written empty, which checkUserLogin later reads as signed out.
    writeUserFile(user ? QString::fromStdString(user->toJson().dump()) : QString());
}

void UserUtils::clearUserCache()
{
    userModule() = std::nullopt;
    GlobalState::instance().connectType = ConnectType::smart();
    writeUserFile(QString());
    LocalStorage::remove(StorageKey::connectType);
    LocalStorage::remove(StorageKey::selectedLocation);
    try {
        FileUtils::writeFile(QString(), PathConstant::configFilePath());
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("clear core configuration failed: ") + QString::fromUtf8(e.what()));
    }
}

bool UserUtils::checkUserLogin()
{
    // Whatever the sign state: a sign-out after a browser sign-in writes
    // these back, and must not wipe the account remembered from earlier.
    rememberedAccount = LocalStorage::getString(StorageKey::account);
    rememberedPassword = LocalStorage::getString(StorageKey::password);
    if (userModule().value())
        return true;
    const QString text = FileUtils::readFile(PathConstant::userInfoFilePath());
    if (text.isEmpty())
        return false;
    // The third argument turns off parse exceptions: malformed text gives a value that is not an
    // object, so it falls into the branch below.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) {
        // Not a record this client wrote; start signed out rather than fail.
        writeOperationLog(QStringLiteral("userInfo.json is not a JSON object; starting signed out"));
        return false;
    }
    UserInfoResponseData record = UserInfoResponseData::fromJson(json);
    // A record without a non-empty token is not loaded, and the user starts signed out.
    if (!record.token || record.token->isEmpty())
        return false;
    userModule() = std::move(record);
    return true;
}

bool UserUtils::hasPassword()
{
    const auto &user = userModule().value();
    // Only an explicit false for pwdIsNull counts as having a password; a missing field counts as
    // none.
    return user && user->pwdIsNull.has_value() && !*user->pwdIsNull;
}
