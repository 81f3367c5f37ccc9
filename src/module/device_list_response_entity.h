#pragma once
#include "generated/json/base/json_convert_content.h"

// One signed-in device of the account.
struct DeviceListResponseData {
    std::optional<bool> isCurrent = false; // this is the device the client runs on
    Required<QString> code; // device code (the device identifier for this client's own device)
    Required<QString> deviceID; // the service's device number as text; removal sends it as an integer
    Required<bool> isOnline;
    Required<QString> name;
    Required<QString> os;
    Required<QString> type;
    Required<qint64> updatedAt; // seconds since 1970-01-01 UTC
    Required<QString> userUuid;
    Required<qint64> loginDate; // seconds since 1970-01-01 UTC

    static constexpr auto fields()
    {
        using T = DeviceListResponseData;
        return std::make_tuple(
            field("isCurrent", &T::isCurrent),
            field("code", &T::code),
            field("deviceID", &T::deviceID),
            field("isOnline", &T::isOnline),
            field("name", &T::name),
            field("os", &T::os),
            field("type", &T::type),
            field("updatedAt", &T::updatedAt),
            field("userUuid", &T::userUuid),
            field("loginDate", &T::loginDate));
    }
    TREVO_ENTITY(DeviceListResponseData)
};

// Answer of the device list; every key is required.
struct DeviceListResponseEntity {
    Required<QString> code;
    Required<QList<DeviceListResponseData>> data;
    Required<QString> msg;
    Required<bool> success;

    static constexpr auto fields()
    {
        using T = DeviceListResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(DeviceListResponseEntity)
};
