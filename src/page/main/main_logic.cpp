#include "page/main/main_logic.h"

#include "global/global_state.h"
#include "tools/global.h"

#include <QPointer>

MainLogic::MainLogic(QObject *parent) : QObject(parent)
{
    m_listener = GlobalState::instance().signState.listen([this](const SignState &) { emit signStateChanged(); });
}

MainLogic::~MainLogic() { GlobalState::instance().signState.unlisten(m_listener); }

bool MainLogic::signedIn() const { return GlobalState::instance().isSignIn(); }

void MainLogic::onReady()
{
    if (m_readyDone)
        return;
    m_readyDone = true;
    Global::init();
}
