#pragma once
#include "generated/json/base/json_convert_content.h"

// The envelope without its payload: how the request layer reads an error answer.
struct BaseResponseEntity {
    Required<QString> code;
    Required<QString> msg;
    Required<bool> success;

    static constexpr auto fields()
    {
        using T = BaseResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(BaseResponseEntity)
};
