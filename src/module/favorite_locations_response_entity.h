#pragma once
#include "generated/json/base/json_convert_content.h"

// One favourite location of the user.
struct FavoriteLocationsResponseData {
    std::optional<QString> user_uuid; // owner
    std::optional<QString> znode_code; // matches ZNodeCode of a location
    std::optional<QString> area; // country
    std::optional<QString> city;

    static constexpr auto fields()
    {
        using T = FavoriteLocationsResponseData;
        return std::make_tuple(
            field("user_uuid", &T::user_uuid),
            field("znode_code", &T::znode_code),
            field("area", &T::area),
            field("city", &T::city));
    }
    TREVO_ENTITY(FavoriteLocationsResponseData)

    // znode_code, area and city joined by "_" (absent parts "null"): equal to
    // the identity key of the location the favourite was made from.
    QString identityKey() const
    {
        const auto part = [](const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); };
        return part(znode_code) + QLatin1Char('_') + part(area) + QLatin1Char('_') + part(city);
    }
};

// Answer of the user's favourite locations.
struct FavoriteLocationsResponseEntity {
    std::optional<QString> code;
    std::optional<QString> msg;
    std::optional<QString> requestId;
    std::optional<bool> success;
    std::optional<QList<FavoriteLocationsResponseData>> data;

    static constexpr auto fields()
    {
        using T = FavoriteLocationsResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("msg", &T::msg),
            field("requestId", &T::requestId),
            field("success", &T::success),
            field("data", &T::data));
    }
    TREVO_ENTITY(FavoriteLocationsResponseEntity)
};
