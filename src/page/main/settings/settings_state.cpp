/*
 * Relays the version and the sign state into the tab's change signals; the e-mail is read from the
 * user record each time it is asked for.
 */
#include "page/main/settings/settings_state.h"

#include "global/global_state.h"
#include "session/user_utils.h"

SettingsState::SettingsState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(currentVersion, this, &SettingsState::currentVersionChanged));
    m_subscriptions.push_back(notifySignal(GlobalState::instance().signState, this, &SettingsState::userChanged));
}

bool SettingsState::signedIn() const { return GlobalState::instance().isSignIn(); }

QString SettingsState::email() const
{
    if (!signedIn())
        return {};
    const auto &user = UserUtils::userModule().value();
    // Empty when the record or its e-mail is absent.
    return user && user->email ? *user->email : QString();
}
