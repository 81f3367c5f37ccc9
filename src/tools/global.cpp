#include "tools/global.h"

#include "app_config.h"
#include "platform/channel_utils.h"
#include "tools/device_utils.h"
#include "tools/logger/logger_manager.h"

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
    co_return;
}
