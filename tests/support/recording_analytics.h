#pragma once
#include "tools/firebase_utils.h"

#include <QList>
#include <QPair>
#include <QStringList>

// An analytics client that keeps every event, for tests.
class RecordingAnalytics : public AnalyticsClient {
public:
    QList<QPair<QString, QVariantMap>> events;

    void logEvent(const QString &name, const QVariantMap &parameters) override { events.append({name, parameters}); }
    QStringList names() const
    {
        QStringList list;
        for (const auto &e : events)
            list << e.first;
        return list;
    }
    // Installs a fresh recorder as the analytics client and returns it.
    static RecordingAnalytics *install()
    {
        auto recorder = std::make_unique<RecordingAnalytics>();
        RecordingAnalytics *raw = recorder.get();
        FirebaseUtils::setAnalyticsClient(std::move(recorder));
        return raw;
    }
};
