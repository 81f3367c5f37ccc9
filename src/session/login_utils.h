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

    // ---- Browser sign-in (session/login_h5.cpp) ----
    // Starts the browser sign-in for a signed-out user and returns at once.
    static void toLoginH5();
    static Task<void> _signInWithH5();
    static Task<void> _openLoginH5();
    // The sign-in page URL with the enciphered request for `callback`.
    static QString getUrl(const QString &callback);
    static QString _getScheme(const QString &callback);
    static Task<QString> getCallbackUrlScheme();
    // Signs in with the callback's token and kind; true when a session was established.
    static Task<bool> handleResult(QString url);
};
