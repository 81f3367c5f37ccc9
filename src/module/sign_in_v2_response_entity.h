#pragma once
#include "generated/json/base/json_convert_content.h"

// Payload of an e-mail sign-in: the base token that is exchanged for a session token.
struct SignInV2ResponseEntityData {
    std::optional<QString> baseToken;

    static constexpr auto fields()
    {
        using T = SignInV2ResponseEntityData;
        return std::make_tuple(
            field("baseToken", &T::baseToken));
    }
    TREVO_ENTITY(SignInV2ResponseEntityData)
};

// Answer of the e-mail sign-in.
struct SignInV2ResponseEntity {
    std::optional<QString> code;
    std::optional<SignInV2ResponseEntityData> data;
    std::optional<QString> msg;
    std::optional<bool> success;

    static constexpr auto fields()
    {
        using T = SignInV2ResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(SignInV2ResponseEntity)
};
