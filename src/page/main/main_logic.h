#pragma once
#include "common/task.h"
#include "page/main/home/home_logic.h"
#include "page/main/main_state.h"

#include <QObject>
#include <optional>

// Controller of the main screen; owns its state.
class MainLogic : public QObject {
    Q_OBJECT
    // The home tab's controller: made when the home tab is first shown, then
    // kept as long as the main screen.
    Q_PROPERTY(QObject *home READ homeObject CONSTANT)

public:
    explicit MainLogic(QObject *parent = nullptr);

    MainState &state() { return *m_state; }
    HomeLogic &home();
    QObject *homeObject() { return &home(); }

    // Runs the second-stage start once per process, the first time the main
    // screen is shown (a main screen opened again later does not repeat it).
    Q_INVOKABLE void onReady();
    Q_INVOKABLE void onBottomBarClick(int index);
    // Yes: connected; no or unknown: unconnected.
    void connectStatChanged(std::optional<bool> connected);

private:
    MainState *m_state;
    HomeLogic *m_home = nullptr;
};
