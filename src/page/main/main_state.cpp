/*
 * Relays the tab index and the global sign state into the Qt change signals, through subscriptions
 * kept for the object's life.
 */
#include "page/main/main_state.h"

#include "global/global_state.h"

MainState::MainState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(currentIndex, this, &MainState::currentIndexChanged));
    m_subscriptions.push_back(notifySignal(GlobalState::instance().signState, this, &MainState::signedInChanged));
}

bool MainState::signedIn() const { return GlobalState::instance().isSignIn(); }
