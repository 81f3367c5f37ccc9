/*
 * Sign-out request naming the device and the account by e-mail, phone number and user identifier;
 * all five members are declared Required rather than optional.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the sign-out.
struct LogoutRequestEntity {
    Required<QString> deviceCode;
    Required<QString> deviceName;
    Required<QString> email;
    Required<QString> phoneNum;
    Required<QString> userUuid;

    static constexpr auto fields()
    {
        using T = LogoutRequestEntity;
        return std::make_tuple(
            field("deviceCode", &T::deviceCode),
            field("deviceName", &T::deviceName),
            field("email", &T::email),
            field("phoneNum", &T::phoneNum),
            field("userUuid", &T::userUuid));
    }
    TREVO_ENTITY(LogoutRequestEntity)
};
