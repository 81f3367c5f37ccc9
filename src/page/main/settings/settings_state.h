#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the settings tab: the client's version and the user block (the
// signed-in user's e-mail address, followed from the sign state).
class SettingsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersionText NOTIFY currentVersionChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)

public:
    explicit SettingsState(QObject *parent = nullptr);

    Observable<QString> currentVersion;

    QString currentVersionText() const { return currentVersion(); }
    bool signedIn() const;
    QString email() const;

signals:
    void currentVersionChanged();
    void userChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
