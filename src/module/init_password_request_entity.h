#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of setting the first password of an account.
struct InitPasswordRequestEntity {
    Required<QString> password;

    static constexpr auto fields()
    {
        using T = InitPasswordRequestEntity;
        return std::make_tuple(
            field("password", &T::password));
    }
    TREVO_ENTITY(InitPasswordRequestEntity)
};
