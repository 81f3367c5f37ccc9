#pragma once
#include "common/observable.h"

#include <QObject>
#include <vector>

// State of the download dialog: the share downloaded, 0.0 to 1.0, and
// whether the total is unknown (the bar then runs without a value).
class UpdateDownloadDialogState : public QObject {
    Q_OBJECT
    Q_PROPERTY(double progress READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(bool indeterminate READ indeterminateValue NOTIFY progressChanged)
    Q_PROPERTY(int percent READ percent NOTIFY progressChanged)

public:
    explicit UpdateDownloadDialogState(QObject *parent = nullptr);

    Observable<double> progress{0.0};
    Observable<bool> isIndeterminate{false};

    double progressValue() const { return progress(); }
    bool indeterminateValue() const { return isIndeterminate(); }
    // progress x 100 without decimals, for "currentProgress: N%".
    int percent() const;

signals:
    void progressChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
