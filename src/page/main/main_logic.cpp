#include "page/main/main_logic.h"

#include "tools/global.h"

MainLogic::MainLogic(QObject *parent) : QObject(parent), m_state(new MainState(this)) {}

void MainLogic::onReady()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Global::init().detach();
}

void MainLogic::onBottomBarClick(int index) { m_state->currentIndex = index; }
