#pragma once
#include "generated/json/base/json_convert_content.h"

// The user record: the payload of the user record request and the content of
// "userInfo.json".
struct UserInfoResponseData {
    std::optional<qint64> id; // user number (key "ID")
    std::optional<QString> platform;
    std::optional<QString> queryPlatform; // sent as "platform" when the location list is fetched
    std::optional<QString> pickUpDomain;
    std::optional<QString> routerName; // the user's router name (core configuration)
    std::optional<QString> uuid; // the user's identifier
    std::optional<QString> email;
    std::optional<qint64> groupID;
    std::optional<QString> groupName;
    std::optional<qint64> companyID;
    std::optional<QString> companyName;
    std::optional<bool> pwdIsNull; // the account has no password yet
    std::optional<bool> isToB;
    std::optional<QString> token; // session token
    std::optional<QString> baseToken; // base token of the sign-in (set by the client)
    std::optional<QString> loginType; // sign-in kind (set by the client)

    static constexpr auto fields()
    {
        using T = UserInfoResponseData;
        return std::make_tuple(
            field("ID", &T::id),
            field("platform", &T::platform),
            field("queryPlatform", &T::queryPlatform),
            field("pickUpDomain", &T::pickUpDomain),
            field("routerName", &T::routerName),
            field("uuid", &T::uuid),
            field("email", &T::email),
            field("groupID", &T::groupID),
            field("groupName", &T::groupName),
            field("companyID", &T::companyID),
            field("companyName", &T::companyName),
            field("pwdIsNull", &T::pwdIsNull),
            field("isToB", &T::isToB),
            field("token", &T::token),
            field("baseToken", &T::baseToken),
            field("loginType", &T::loginType));
    }
    TREVO_ENTITY(UserInfoResponseData)
};

// Answer of the user record request.
struct UserInfoResponseEntity {
    std::optional<QString> code;
    std::optional<QString> msg;
    std::optional<QString> requestId;
    std::optional<bool> success;
    std::optional<UserInfoResponseData> data;

    static constexpr auto fields()
    {
        using T = UserInfoResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("msg", &T::msg),
            field("requestId", &T::requestId),
            field("success", &T::success),
            field("data", &T::data));
    }
    TREVO_ENTITY(UserInfoResponseEntity)
};
