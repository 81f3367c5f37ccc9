/*
 * Describes the answer to the version query: an envelope of code, msg and success whose data is a
 * list of published versions. Each struct pairs its members with JSON keys in fields(), and every
 * key is spelled exactly like its member, mixed case included.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// One published client version.
struct CheckVersionResponseData {
    Required<QString> apkMd5;
    // Sizes and ids are 64-bit, so large packages and ids fit.
    Required<qint64> apkSize;
    Required<QString> createdAt;
    Required<QString> downloadURL; // address of the update package
    Required<qint64> id;
    Required<QString> minVersionCode; // lowest version name that may go on without updating; "" = none
    Required<QString> modifyContent; // release notes
    Required<QString> type;
    Required<qint64> updateStatus;
    Required<QString> updatedAt;
    Required<qint64> versionCode;
    Required<QString> versionName; // the published version name

    static constexpr auto fields()
    {
        using T = CheckVersionResponseData;
        // Key strings must match the answer's spelling exactly, such as "downloadURL" with an
        // upper-case URL. A key spelled differently would not be matched.
        return std::make_tuple(
            field("apkMd5", &T::apkMd5),
            field("apkSize", &T::apkSize),
            field("createdAt", &T::createdAt),
            field("downloadURL", &T::downloadURL),
            field("id", &T::id),
            field("minVersionCode", &T::minVersionCode),
            field("modifyContent", &T::modifyContent),
            field("type", &T::type),
            field("updateStatus", &T::updateStatus),
            field("updatedAt", &T::updatedAt),
            field("versionCode", &T::versionCode),
            field("versionName", &T::versionName));
    }
    TREVO_ENTITY(CheckVersionResponseData)
};

// Answer of the version query; every key is required.
struct CheckVersionResponseEntity {
    Required<QString> code;
    // A list, so one answer can carry several versions or none.
    Required<QList<CheckVersionResponseData>> data;
    Required<QString> msg;
    Required<bool> success;

    static constexpr auto fields()
    {
        using T = CheckVersionResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(CheckVersionResponseEntity)
};
