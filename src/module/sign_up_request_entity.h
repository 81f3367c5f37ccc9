/*
 * Sign-up body: device code, e-mail, password, a share code and the e-mailed verification code.
 * All five are Required rather than optional, each under a key equal to its member name.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the sign-up.
struct SignUpRequestEntity {
    Required<QString> deviceCode;
    Required<QString> email;
    Required<QString> password;
    Required<QString> shareCode;
    Required<QString> verifyCode;

    static constexpr auto fields()
    {
        using T = SignUpRequestEntity;
        return std::make_tuple(
            field("deviceCode", &T::deviceCode),
            field("email", &T::email),
            field("password", &T::password),
            field("shareCode", &T::shareCode),
            field("verifyCode", &T::verifyCode));
    }
    TREVO_ENTITY(SignUpRequestEntity)
};
