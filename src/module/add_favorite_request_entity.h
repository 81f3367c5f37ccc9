/*
 * Describes the body of a favourite-location request. fields() pairs each of the three required
 * members with its JSON key, and the key names match the members exactly.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of adding (and removing) a favourite location.
struct AddFavoriteRequestEntity {
    Required<QString> znode_code;
    Required<QString> area;
    Required<QString> city;

    static constexpr auto fields()
    {
        using T = AddFavoriteRequestEntity;
        return std::make_tuple(
            field("znode_code", &T::znode_code),
            field("area", &T::area),
            field("city", &T::city));
    }
    TREVO_ENTITY(AddFavoriteRequestEntity)
};
