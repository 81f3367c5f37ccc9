/*
 * Routes the settings tab's taps. The account screen and the account-bound screens open only when
 * signed in. Otherwise the browser sign-in set on HomeLogic starts, and nothing happens when it is
 * unset.
 */
#include "page/main/settings/settings_logic.h"

#include "global/global_state.h"
#include "page/main/home/home_logic.h"
#include "tools/device_utils.h"
#include "tools/navigator.h"

SettingsLogic::SettingsLogic(QObject *parent) : QObject(parent), m_state(new SettingsState(this)) {}

void SettingsLogic::onReady() { m_state->currentVersion = DeviceUtils::versionName(); }

void SettingsLogic::tapUser()
{
    if (GlobalState::instance().isSignIn())
        Navigator::instance().open(QStringLiteral("/account"));
    else if (HomeLogic::openBrowserSignIn)
        HomeLogic::openBrowserSignIn();
}

void SettingsLogic::toPage(const QString &route) { _toPage(route).detach(); }

// The route is taken by value, so the coroutine keeps its own copy across the await.
Task<void> SettingsLogic::_toPage(QString route)
{
    if (!GlobalState::instance().isSignIn()) {
        if (HomeLogic::openBrowserSignIn)
            HomeLogic::openBrowserSignIn();
        co_return;
    }
    co_await Navigator::instance().toNamed(route);
}

void SettingsLogic::openAbout() { Navigator::instance().open(QStringLiteral("/about")); }
