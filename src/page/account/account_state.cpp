/*
 * Fills the account screen's state at construction from storage and the session, links both
 * observables to their Qt signals, and reads the e-mail from the signed-in user on each call.
 */
#include "page/account/account_state.h"

#include "session/user_utils.h"
#include "tools/local_storage/local_storage.h"

AccountState::AccountState(QObject *parent) : QObject(parent)
{
    isNoRemember.mutableValue() = LocalStorage::getBool(StorageKey::remember);
    hasPassword.mutableValue() = UserUtils::hasPassword();
    m_subscriptions.push_back(notifySignal(isNoRemember, this, &AccountState::isNoRememberChanged));
    m_subscriptions.push_back(notifySignal(hasPassword, this, &AccountState::hasPasswordChanged));
}

QString AccountState::email() const
{
    const auto &user = UserUtils::userModule().value();
    // Empty when there is no user or the user has no e-mail.
    return user && user->email ? *user->email : QString();
}
