/*
 * Decodes the group rule answer: an envelope around a payload of two rule lists, the group number,
 * a version number and a kill-switch flag. All members are optional, so each list may be absent as
 * well as empty, and readers must tell the two apart where it matters.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// The user's group rules.
struct GroupRuleResponseData {
    std::optional<QList<QString>> companyRule; // rules of the user's company/group
    std::optional<QList<QString>> defaultRule; // the base rule list
    std::optional<qint64> groupID;
    std::optional<qint64> version;
    // An optional bool: absent is distinct from false and needs its own default wherever it is
    // read.
    std::optional<bool> killSwitch;

    static constexpr auto fields()
    {
        using T = GroupRuleResponseData;
        return std::make_tuple(
            field("companyRule", &T::companyRule),
            field("defaultRule", &T::defaultRule),
            field("groupID", &T::groupID),
            field("version", &T::version),
            field("killSwitch", &T::killSwitch));
    }
    TREVO_ENTITY(GroupRuleResponseData)
};

// Answer of the group rule request.
struct GroupRuleResponseEntity {
    std::optional<QString> code;
    std::optional<GroupRuleResponseData> data;
    std::optional<QString> msg;
    std::optional<bool> success;

    static constexpr auto fields()
    {
        using T = GroupRuleResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(GroupRuleResponseEntity)
};
