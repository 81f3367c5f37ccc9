/*
 * Carries device details, credentials (username, password, verification code), a flag and fcmToken
 * in nine members. Unlike the Required request bodies around it, every member is std::optional, so
 * a caller can fill only the members a given sign-in needs.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the e-mail sign-in; keys left empty are sent as null.
struct SignInRequestEntity {
    std::optional<QString> deviceCode;
    std::optional<QString> deviceName;
    std::optional<QString> deviceOs;
    std::optional<QString> deviceType;
    std::optional<QString> flag;
    std::optional<QString> password;
    std::optional<QString> username;
    std::optional<QString> verifyCode;
    std::optional<QString> fcmToken;

    static constexpr auto fields()
    {
        using T = SignInRequestEntity;
        return std::make_tuple(
            field("deviceCode", &T::deviceCode),
            field("deviceName", &T::deviceName),
            field("deviceOs", &T::deviceOs),
            field("deviceType", &T::deviceType),
            field("flag", &T::flag),
            field("password", &T::password),
            field("username", &T::username),
            field("verifyCode", &T::verifyCode),
            field("fcmToken", &T::fcmToken));
    }
    TREVO_ENTITY(SignInRequestEntity)
};
