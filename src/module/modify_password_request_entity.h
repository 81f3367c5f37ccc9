/*
 * Password change body holding the new and the old password, both Required; the JSON keys newPwd
 * and oldPwd match the members.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the password change.
struct ModifyPasswordRequestEntity {
    Required<QString> newPwd;
    Required<QString> oldPwd;

    static constexpr auto fields()
    {
        using T = ModifyPasswordRequestEntity;
        return std::make_tuple(
            field("newPwd", &T::newPwd),
            field("oldPwd", &T::oldPwd));
    }
    TREVO_ENTITY(ModifyPasswordRequestEntity)
};
