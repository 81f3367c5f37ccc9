#pragma once
#include "generated/json/base/json_convert_content.h"

// The IP information answer; its body is this object itself, without an envelope.
struct IpInfoResponseEntity {
    std::optional<QString> request; // the address that was looked up
    std::optional<QString> startIp;
    std::optional<QString> endIP;
    std::optional<QString> country;
    std::optional<QString> country_code;
    std::optional<QString> province;
    std::optional<QString> city;
    std::optional<QString> isp;
    Required<QString> source; // required: an answer without it decodes but cannot be encoded (stored)

    static constexpr auto fields()
    {
        using T = IpInfoResponseEntity;
        return std::make_tuple(
            field("request", &T::request),
            field("startIp", &T::startIp),
            field("endIP", &T::endIP),
            field("country", &T::country),
            field("country_code", &T::country_code),
            field("province", &T::province),
            field("city", &T::city),
            field("isp", &T::isp),
            field("source", &T::source));
    }
    TREVO_ENTITY(IpInfoResponseEntity)
};
