#pragma once
#include "generated/json/base/json_field.h"

#include <QString>
#include <optional>

// The uniform result of one service request. isSuccess means only that the
// answer had an HTTP status of 200-299, not the envelope's "success".
struct NetResponse {
    std::optional<QString> code;
    std::optional<QString> msg;
    std::optional<Json> data;

    bool isSuccess() const { return code && *code == QLatin1String("success"); }
    // The message to show for a failure: msg, or `fallback` when there is none.
    QString messageOr(const QString &fallback) const { return msg && !msg->isEmpty() ? *msg : fallback; }
    Json toJson() const;
    QString toString() const { return QString::fromStdString(toJson().dump()); }
};
