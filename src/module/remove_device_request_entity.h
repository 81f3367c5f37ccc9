/*
 * Device removal body: a flag, a token and the numeric ids of the devices to remove, so one
 * request can name several devices.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the device removal.
struct RemoveDeviceRequestEntity {
    Required<QString> flag;
    Required<QString> token;
    Required<QList<qint64>> deviceIds;

    static constexpr auto fields()
    {
        using T = RemoveDeviceRequestEntity;
        return std::make_tuple(
            field("flag", &T::flag),
            field("token", &T::token),
            field("deviceIds", &T::deviceIds));
    }
    TREVO_ENTITY(RemoveDeviceRequestEntity)
};
