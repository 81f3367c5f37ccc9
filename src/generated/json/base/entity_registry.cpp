/*
 * Builds the table of entity decoders keyed by className; each decoder wraps the class's fromJson
 * result in std::any, which _asT unpacks with any_cast.
 */
#include "generated/json/base/entity_registry.h"

#include "module/user_info_response_entity.h"

namespace {
template <typename T>
std::pair<const std::string, JsonConvert::FromJson> entry()
{
    return {T::className, [](const Json &json) -> std::any { return T::fromJson(json); }};
}
} // namespace

std::map<std::string, JsonConvert::FromJson> entityRegistry()
{
    return {
        entry<UserInfoResponseData>(),
        entry<UserInfoResponseEntity>(),
    };
}
