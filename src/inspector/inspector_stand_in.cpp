#include "inspector/inspector_stand_in.h"

#include "app_config.h"
#include "tools/logger/logger_manager.h"

void Inspector::pointAtStandInFromEnvironment()
{
    const QString origin = qEnvironmentVariable("TREVO_INSPECTOR_API_ORIGIN");
    const QString webSocket = qEnvironmentVariable("TREVO_INSPECTOR_WEBSOCKET_URL");
    // Nothing happens when neither variable is set or AppConfig holds no environment yet, so this
    // must run after the configuration is loaded.
    if ((origin.isEmpty() && webSocket.isEmpty()) || !AppConfig::instance().hasEnvironment())
        return;
    Environment env = AppConfig::instance().environment();
    if (!origin.isEmpty()) {
        env.apiOrigin = origin;
        env.geoipOrigin = origin;
    }
    if (!webSocket.isEmpty())
        env.webSocketUrl = webSocket;
    AppConfig::instance().setEnvironmentForTesting(std::move(env));
    // Only the origin is logged, so a run that sets just the push address logs "unchanged".
    writeOperationLog(QStringLiteral("inspector: service origin ") + (origin.isEmpty() ? QStringLiteral("unchanged") : origin));
}
