/*
 * Password reset body: the e-mailed verification code, the account e-mail and the new password,
 * all three declared Required.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the password reset.
struct ForgetPasswordRequestEntity {
    Required<QString> code;
    Required<QString> email;
    Required<QString> password;

    static constexpr auto fields()
    {
        using T = ForgetPasswordRequestEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("email", &T::email),
            field("password", &T::password));
    }
    TREVO_ENTITY(ForgetPasswordRequestEntity)
};
