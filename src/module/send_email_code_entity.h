/*
 * Requests a verification code for one address; its single Required member maps to the key
 * "email".
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the e-mail code request.
struct SendEmailCodeEntity {
    Required<QString> email;

    static constexpr auto fields()
    {
        using T = SendEmailCodeEntity;
        return std::make_tuple(
            field("email", &T::email));
    }
    TREVO_ENTITY(SendEmailCodeEntity)
};
