/*
 * Declares the static holder of the signed-in user's record, its token, its file on disk and the
 * account remembered for the sign-in form.
 */
#pragma once
#include "common/observable.h"
#include "module/user_info_response_entity.h"

#include <QString>

// Holder of the current user record and the session token.
class UserUtils {
public:
    using UserModule = Observable<std::optional<UserInfoResponseData>>;

    static UserModule &userModule();
    static QString getToken();
    static void refreshToken(const QString &token);
    static void updateUserInfoFile();
    static void clearUserCache();
    static bool checkUserLogin();
    static bool hasPassword();

    static QString rememberedAccount;
    static QString rememberedPassword;
};
