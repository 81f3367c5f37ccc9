/*
 * Decodes the token exchange answer: an envelope of code, msg and success around an optional
 * payload that carries the session token, its expiry and the echoed device code. Every member is
 * std::optional, so a reader must check both data and each payload field before use.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Payload of the token exchange.
struct GetTokenResponseData {
    std::optional<QString> deviceCode; // the device identifier echoed back
    std::optional<qint64> expiresAt;
    std::optional<QString> token; // the session token

    static constexpr auto fields()
    {
        using T = GetTokenResponseData;
        return std::make_tuple(
            field("deviceCode", &T::deviceCode),
            field("expiresAt", &T::expiresAt),
            field("token", &T::token));
    }
    TREVO_ENTITY(GetTokenResponseData)
};

// Answer of the token exchange.
struct GetTokenResponseEntity {
    std::optional<QString> code;
    std::optional<GetTokenResponseData> data;
    std::optional<QString> msg;
    std::optional<bool> success;

    static constexpr auto fields()
    {
        using T = GetTokenResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(GetTokenResponseEntity)
};
