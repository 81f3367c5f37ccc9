#include "global/global_state.h"

#include "internationalization/message.h"
#include "router/navigator.h"
#include "tools/dialog_utils.h"
#include "tools/event_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/user_utils.h"

GlobalState &GlobalState::instance()
{
    static GlobalState state;
    return state;
}

void GlobalState::init()
{
    _initSignState();
    _initListener();
}

void GlobalState::_initSignState()
{
    // A fresh holder: this first value is not an assignment and notifies nobody.
    const SignState initial = UserUtils::checkUserLogin() ? SignState::signIn() : SignState::signOut();
    signState.mutableValue() = initial;
}

void GlobalState::_initListener()
{
    signState.listen([this](const SignState &s) { signStateChanged(s); });
    connectState.listen([this](const ConnectState &s) { connectStateChanged(s); });
}

void GlobalState::signStateChanged(const SignState &state)
{
    if (state == SignState::signIn())
        return;
    if (state == SignState::offLine())
        DialogUtils::showInfoDialog(Messages::tr(QStringLiteral("offline")), Messages::tr(QStringLiteral("warn")));
    signOut();
}

void GlobalState::signOut()
{
    Navigator &navigator = Navigator::instance();
    if (navigator.currentRoute() != QLatin1String("/main"))
        navigator.until(QStringLiteral("/main"));
    connectState = ConnectState::unConnected();
    UserUtils::clearUserCache();
}

void GlobalState::connectStateChanged(const ConnectState &state)
{
    writeOperationLog(QStringLiteral("connectStateChanged---") + QString::number(state.value()));
    if (state.value() == 2)
        EventUtils::setStartAccelerateEvent();
}
