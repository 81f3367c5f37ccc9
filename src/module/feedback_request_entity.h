/*
 * Request body for the feedback form: the problem text, a reply address and a log tag, all three
 * declared Required rather than optional.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// Body of the feedback form.
struct FeedbackRequestEntity {
    Required<QString> problem;
    Required<QString> reportEmail;
    Required<QString> logTag;

    static constexpr auto fields()
    {
        using T = FeedbackRequestEntity;
        return std::make_tuple(
            field("problem", &T::problem),
            field("reportEmail", &T::reportEmail),
            field("logTag", &T::logTag));
    }
    TREVO_ENTITY(FeedbackRequestEntity)
};
