/*
 * Holds the one process-wide GlobalState whose observable fields the screens watch, and reacts
 * when they change. init first reads the starting sign state through the restoreSession hook and
 * then subscribes signStateChanged and connectStateChanged, so the hooks should be set before init
 * runs. Any sign state other than signIn leads to signOut. signOut returns navigation to /main,
 * stops the connection, closes the push channel, clears the user cache and drops the invitation.
 */
#include "global/global_state.h"

#include "internationalization/message.h"
#include "tools/navigator.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"

GlobalState &GlobalState::instance()
{
    // A function-local static is built on the first call, and the private constructor keeps it the
    // only instance.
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
    const bool restored = m_hooks.restoreSession && m_hooks.restoreSession();
    signState.mutableValue() = restored ? SignState::signIn() : SignState::signOut();
}

void GlobalState::_initListener()
{
    m_listeners.clear();
    m_listeners.push_back(signState.listen([this](const SignState &s) { signStateChanged(s); }));
    m_listeners.push_back(connectState.listen([this](const ConnectState &s) { connectStateChanged(s); }));
}

void GlobalState::signStateChanged(const SignState &state)
{
    // Signing in needs no reaction. Both signOut and offLine end the session, and offLine first
    // tells the user why.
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
    // The core is stopped only while it is connected or connecting; in unConnected or
    // reloadConnect the closeConnect hook is skipped.
    if ((isConnected() || isConnecting()) && m_hooks.closeConnect)
        m_hooks.closeConnect();
    connectState = ConnectState::unConnected();
    if (m_hooks.closePushChannel)
        m_hooks.closePushChannel();
    if (m_hooks.clearUserCache)
        m_hooks.clearUserCache();
    // The next account must never see this one's invitation link.
    inviteInfo = std::nullopt;
}

void GlobalState::connectStateChanged(const ConnectState &state)
{
    writeOperationLog(QStringLiteral("connectStateChanged---") + QString::number(state.value()));
    if (state == ConnectState::connected() && m_hooks.onConnected)
        m_hooks.onConnected();
}

void GlobalState::resetForTesting()
{
    m_listeners.clear();
    browserSignInPending.resetForTesting(false);
    inviteInfo.resetForTesting(std::nullopt);
    signState.resetForTesting(SignState::signOut());
    connectState.resetForTesting(ConnectState::unConnected());
    connectType.resetForTesting(ConnectType::smart());
}
