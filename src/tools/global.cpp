#include "tools/global.h"

#include "app_config.h"
#include "platform/channel_utils.h"
#include "tools/device_utils.h"
#include "tools/logger/logger_manager.h"

namespace {
std::function<Task<void>()> &databaseStep()
{
    static std::function<Task<void>()> step;
    return step;
}
} // namespace

void Global::setDatabaseStep(std::function<Task<void>()> step) { databaseStep() = std::move(step); }

Task<void> Global::init()
{
    if (DeviceUtils::isPhone()) {
        // Native code holds the push channel on phones and needs its address.
        [](QString url) -> Task<void> {
            try {
                co_await ChannelUtils::invokeMethod(QStringLiteral("setWebSocketUrl"), url);
            } catch (const std::exception &e) {
                writeOperationLog(QStringLiteral("setWebSocketUrl failed: ") + QString::fromUtf8(e.what()));
            }
        }(AppConfig::instance().environment().webSocketUrl).detach();
    }
    // Waited for: the database is in place before the main screen goes on.
    if (const auto step = databaseStep())
        co_await step();
}
