#include "page/main/main_logic.h"

#include "connection/connect_utils.h"
#include "global/global_state.h"
#include "tools/global.h"

MainLogic::MainLogic(QObject *parent) : QObject(parent), m_state(new MainState(this)) {}

void MainLogic::onReady()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    []() -> Task<void> {
        co_await Global::init();
        GlobalState::instance().connectType = ConnectUtils::getConnectType();
    }().detach();
}

void MainLogic::onBottomBarClick(int index) { m_state->currentIndex = index; }
