#pragma once
// The two ways a version check starts: the home check after every sign-in
// (honours the declined version, silent when nothing is to be done) and the
// manual check of the about screen (says when the client is up to date).

#include "common/task.h"
#include "module/check_version_response_entity.h"

#include <functional>
#include <optional>

class VersionCheck {
public:
    // HomeLogic.getVersionInfo.
    static Task<void> homeCheck();
    static void getVersionInfoSuccess(const CheckVersionResponseData &record);
    // AboutLogic.getAppVersion: `openSignIn` runs instead when nobody is signed in.
    static Task<void> manualCheck(std::function<void()> openSignIn = {});
    static void manualCheckSuccess(const CheckVersionResponseData &record);

private:
    // The first published record; none (after the failure's toast) when the
    // query failed or its answer cannot be read, or when the list is empty.
    struct Query {
        bool failed = false;
        std::optional<CheckVersionResponseData> record;
    };
    static Task<Query> queryVersion();
};
