/*
 * Describes one exit location of the catalogue and its server addresses as JSON-mapped records.
 * Each struct's fields() pairs JSON key names with members, and the nested ipInfo list decodes
 * through the address record's own field list. A location's identity rests on three texts only, so
 * two records that differ in status, addresses or favourite flag still count as the same location.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// One server address of a location; ports are texts.
struct DropOffPointsResponseArrayIpInfo {
    std::optional<QString> ip;
    std::optional<QString> isp;
    std::optional<QString> port;
    std::optional<QString> pingPort;

    // The key strings equal the member names, so the JSON shape mirrors the struct.
    static constexpr auto fields()
    {
        using T = DropOffPointsResponseArrayIpInfo;
        return std::make_tuple(
            field("ip", &T::ip),
            field("isp", &T::isp),
            field("port", &T::port),
            field("pingPort", &T::pingPort));
    }
    TREVO_ENTITY(DropOffPointsResponseArrayIpInfo)
};

// One exit location of the catalogue; also the stored selected location.
struct DropOffPointsResponseArray {
    std::optional<QString> continent;
    std::optional<QString> city;
    std::optional<QString> cityCode;
    std::optional<QString> countryCode;
    std::optional<QString> country;
    std::optional<QString> ZNodeCode; // exit node code
    std::optional<QString> status;
    std::optional<QString> iconUrl;
    std::optional<QString> plat;
    std::optional<QString> pickUpPoint;
    std::optional<QString> routerName;
    std::optional<QList<DropOffPointsResponseArrayIpInfo>> ipInfo;
    std::optional<bool> isFavorite;

    static constexpr auto fields()
    {
        using T = DropOffPointsResponseArray;
        return std::make_tuple(
            field("continent", &T::continent),
            field("city", &T::city),
            field("cityCode", &T::cityCode),
            field("countryCode", &T::countryCode),
            field("country", &T::country),
            field("ZNodeCode", &T::ZNodeCode),
            field("status", &T::status),
            field("iconUrl", &T::iconUrl),
            field("plat", &T::plat),
            field("pickUpPoint", &T::pickUpPoint),
            field("routerName", &T::routerName),
            field("ipInfo", &T::ipInfo),
            field("isFavorite", &T::isFavorite));
    }
    TREVO_ENTITY(DropOffPointsResponseArray)

    // ZNodeCode, country and city joined by "_", an absent part written "null":
    // what selection and favourites match on (never the record's equality).
    QString identityKey() const
    {
        // Example: ZNodeCode "z1", no country and city "" give "z1_null_". A part that holds the
        // text "null" yields the same key as an absent one.
        const auto part = [](const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); };
        return part(ZNodeCode) + QLatin1Char('_') + part(country) + QLatin1Char('_') + part(city);
    }
    // Compares only the three key parts, so status, ipInfo and isFavorite never affect the result.
    bool isSame(const DropOffPointsResponseArray &other) const { return identityKey() == other.identityKey(); }
};
