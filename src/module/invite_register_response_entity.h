/*
 * Decodes the invitation answer: an envelope whose optional payload holds the invitation code and
 * link, the count of successful invitations, the reward days and the reward per invitation. The
 * numbers are 64-bit integers and every member is optional, so a missing count or reward must be
 * defaulted by the reader rather than taken as zero.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// The user's invitation information.
struct InviteRegisterResponseData {
    std::optional<QString> inviteRegisterCode;
    std::optional<QString> inviteRegisterUrl; // invitation link
    std::optional<qint64> inviteSuccessNum; // accounts registered through the link
    // Counted in days, while inviteGiftHour counts hours; for example, 48 hours equal 2 days.
    std::optional<qint64> rewardDays;
    std::optional<qint64> inviteGiftHour; // reward per invitation, hours

    static constexpr auto fields()
    {
        using T = InviteRegisterResponseData;
        return std::make_tuple(
            field("inviteRegisterCode", &T::inviteRegisterCode),
            field("inviteRegisterUrl", &T::inviteRegisterUrl),
            field("inviteSuccessNum", &T::inviteSuccessNum),
            field("rewardDays", &T::rewardDays),
            field("inviteGiftHour", &T::inviteGiftHour));
    }
    TREVO_ENTITY(InviteRegisterResponseData)
};

// Answer of the invitation information request.
struct InviteRegisterResponseEntity {
    std::optional<QString> code;
    std::optional<InviteRegisterResponseData> data;
    std::optional<QString> msg;
    std::optional<bool> success;

    static constexpr auto fields()
    {
        using T = InviteRegisterResponseEntity;
        return std::make_tuple(
            field("code", &T::code),
            field("data", &T::data),
            field("msg", &T::msg),
            field("success", &T::success));
    }
    TREVO_ENTITY(InviteRegisterResponseEntity)
};
