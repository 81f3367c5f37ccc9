#pragma once
#include "common/task.h"

#include <QString>
#include <QVariantMap>
#include <memory>

// The analytics service's client interface.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void logEvent(const QString &name, const QVariantMap &parameters) = 0;
};

// Set-up of analytics and crash reporting, and the one sending operation.
class FirebaseUtils {
public:
    // Set-up at start; raises where the build has no analytics options for
    // the running platform (the start sequence absorbs that).
    static Task<void> init();
    static void setEvent(const QString &name, const QVariantMap &parameters);

    // The client events go to; none until the service was set up.
    static AnalyticsClient *analytics();
    static void setAnalyticsClient(std::unique_ptr<AnalyticsClient> client); // tests
    static bool crashReportingEnabled();
};
