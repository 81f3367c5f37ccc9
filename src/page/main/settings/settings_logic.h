#pragma once
#include "common/task.h"
#include "page/main/settings/settings_state.h"

#include <QObject>

// Controller of the settings tab: the user block and the items. The items
// that need an account open their screen only for a signed-in user and
// start the browser sign-in otherwise.
class SettingsLogic : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *state READ stateObject CONSTANT)

public:
    explicit SettingsLogic(QObject *parent = nullptr);

    SettingsState &state() { return *m_state; }
    QObject *stateObject() { return m_state; }

    Q_INVOKABLE void onReady();
    // The user block: the account screen, or the browser sign-in.
    Q_INVOKABLE void tapUser();
    // "/devices", "/feedback", "/invitation": opened (and waited for) when
    // signed in, else the browser sign-in.
    Q_INVOKABLE void toPage(const QString &route);
    Task<void> _toPage(QString route);
    Q_INVOKABLE void openAbout();

private:
    SettingsState *m_state;
};
