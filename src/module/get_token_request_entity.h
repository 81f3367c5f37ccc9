/*
 * Carries the device's identity, a flag and a token for the exchange. All seven members are
 * Required, and each JSON key string matches its member name exactly, so renaming a member needs
 * no key change but renaming a key string does.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the token exchange.
struct GetTokenRequestEntity {
    Required<QString> deviceCode;
    Required<QString> deviceName;
    Required<QString> deviceOs;
    Required<QString> deviceType;
    Required<QString> flag;
    Required<QString> token;
    Required<QString> fcmToken;

    static constexpr auto fields()
    {
        using T = GetTokenRequestEntity;
        return std::make_tuple(
            field("deviceCode", &T::deviceCode),
            field("deviceName", &T::deviceName),
            field("deviceOs", &T::deviceOs),
            field("deviceType", &T::deviceType),
            field("flag", &T::flag),
            field("token", &T::token),
            field("fcmToken", &T::fcmToken));
    }
    TREVO_ENTITY(GetTokenRequestEntity)
};
