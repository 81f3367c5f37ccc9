#include "tools/firebase_utils.h"

#include "app_config.h"
#include "platform/platform.h"

namespace {
std::unique_ptr<AnalyticsClient> &client()
{
    static std::unique_ptr<AnalyticsClient> c;
    return c;
}
bool g_crashReporting = false;
} // namespace

Task<void> FirebaseUtils::init()
{
    if (Platform::isWindows())
        co_return;
    // Throws where no options exist; nothing below runs then.
    const QVariantMap options = AppConfig::instance().environment().analyticsOptions();
    (void)options;
    // A build with an analytics account would create its service client here;
    // this one has none for any platform, so the line above has thrown.
    g_crashReporting = true;
}

void FirebaseUtils::setEvent(const QString &name, const QVariantMap &parameters)
{
    if (Platform::isWindows())
        return;
    if (AnalyticsClient *c = analytics())
        c->logEvent(name, parameters);
    // Without a set-up service the event is lost, as with a failed send.
}

AnalyticsClient *FirebaseUtils::analytics() { return client().get(); }
void FirebaseUtils::setAnalyticsClient(std::unique_ptr<AnalyticsClient> c) { client() = std::move(c); }
bool FirebaseUtils::crashReportingEnabled() { return g_crashReporting; }
