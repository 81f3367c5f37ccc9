#pragma once
#include "common/task.h"
#include "page/main/home/home_logic.h"
#include "page/main/main_state.h"
#include "page/main/settings/settings_logic.h"

#include <QObject>
#include <optional>

// Controller of the main screen; owns its state.
class MainLogic : public QObject {
    Q_OBJECT
    // The home tab's controller: made when the home tab is first shown, then
    // kept as long as the main screen.
    Q_PROPERTY(QObject *home READ homeObject CONSTANT)
    // The settings tab's controller, made the same way.
    Q_PROPERTY(QObject *settings READ settingsObject CONSTANT)

public:
    explicit MainLogic(QObject *parent = nullptr);

    MainState &state() { return *m_state; }
    HomeLogic &home();
    QObject *homeObject() { return &home(); }
    SettingsLogic &settings();
    QObject *settingsObject() { return &settings(); }

    // The screen is shown: starts listening to the window, the lifecycle and
    // the client's links; the first time in the process it also runs the
    // second-stage start (a main screen opened again later does not repeat it).
    Q_INVOKABLE void onReady();
    Q_INVOKABLE void onBottomBarClick(int index);
    // Yes: connected; no or unknown: unconnected.
    void connectStatChanged(std::optional<bool> connected);

private:
    MainState *m_state;
    HomeLogic *m_home = nullptr;
    SettingsLogic *m_settings = nullptr;
    QObject *m_events = nullptr;
};
