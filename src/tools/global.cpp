#include "tools/global.h"

#include "app_config.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "tools/update_utils.h"

namespace {
std::function<Task<void>()> &databaseStep()
{
    static std::function<Task<void>()> step;
    return step;
}
std::function<Task<void>()> &platformStep()
{
    static std::function<Task<void>()> step;
    return step;
}
} // namespace

void Global::setDatabaseStep(std::function<Task<void>()> step) { databaseStep() = std::move(step); }
void Global::setPlatformStep(std::function<Task<void>()> step) { platformStep() = std::move(step); }

Task<void> Global::init()
{
    // Native code holds the push channel on phones and needs its address.
    PlatformNativeUtils::setWebSocketUrl(AppConfig::instance().environment().webSocketUrl).detach();
    // The updater copy of the previous update, so the next one can move the updater again.
    if (Platform::isWindows())
        co_await UpdateUtils::deleteUpdateBackup();
    if (const auto step = platformStep())
        co_await step();
    // Waited for: the database is in place before the main screen goes on.
    if (const auto step = databaseStep())
        co_await step();
}
