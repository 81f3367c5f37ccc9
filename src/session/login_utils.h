#pragma once
#include "common/task.h"
#include "module/user_info_response_entity.h"

#include <QString>
#include <optional>

// The sign-in sequence shared by every way of signing in: base token ->
// session token -> user record, then the one success step.
class LoginUtils {
public:
    struct SignInArgs {
        std::optional<QString> baseToken;
        std::optional<QString> email;
        std::optional<QString> password; // already enciphered by the caller
        std::optional<QString> type;
    };

    static Task<bool> signIn(SignInArgs args);
    static void signInSuccess();

    static Task<std::optional<QString>> _getBaseToken(QString email, QString password);
    static Task<std::optional<QString>> _getLogicToken(QString baseToken, QString type);
    static Task<std::optional<UserInfoResponseData>> _getUserInfo(QString token);
};
