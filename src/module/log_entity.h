/*
 * One log line of time and message text. toString renders it as "time:<time> message:<message>"
 * and reads both members through *, so both must be set.
 */
#pragma once
#include "generated/json/base/json_convert_content.h"

// One operation log entry.
struct LogEntity {
    Required<QString> time;
    Required<QString> message;

    static constexpr auto fields()
    {
        using T = LogEntity;
        return std::make_tuple(
            field("time", &T::time),
            field("message", &T::message));
    }
    TREVO_ENTITY_RECORD(LogEntity)

    QString toString() const { return QStringLiteral("time:") + *time + QStringLiteral(" message:") + *message; }
};
