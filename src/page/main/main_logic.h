#pragma once
#include "common/task.h"
#include "page/main/main_state.h"

#include <QObject>

// Controller of the main screen; owns its state.
class MainLogic : public QObject {
    Q_OBJECT

public:
    explicit MainLogic(QObject *parent = nullptr);

    MainState &state() { return *m_state; }

    // Runs the second-stage start once per process, the first time the main
    // screen is shown (a main screen opened again later does not repeat it).
    Q_INVOKABLE void onReady();
    Q_INVOKABLE void onBottomBarClick(int index);

private:
    MainState *m_state;
};
