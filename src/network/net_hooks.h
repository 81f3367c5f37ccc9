#pragma once
// What the request layer needs from the layers above it, wired once at
// start-up. Unwired hooks do nothing (a signed-out client with no events).

#include "common/task.h"
#include "module/user_info_response_entity.h"

#include <QString>
#include <functional>
#include <optional>

struct NetHooks {
    // The record of the signed-in user (token, uuid, platform), none when signed out.
    std::function<std::optional<UserInfoResponseData>()> currentUser;
    // An answer carried a "New-Token" header.
    std::function<void(const QString &token)> newToken;
    // A failed exchange, reported as a usage event.
    std::function<void(const QString &url, const QString &parameters, const QString &response)> networkError;
    // After a failed exchange: renew the stored IP information (not waited for by callers).
    std::function<Task<void>()> refreshIpInfo;

    static NetHooks &current();
};
