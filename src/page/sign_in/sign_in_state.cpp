/*
 * Starts isNoRemember from the stored remember flag, then ties each of the four Observables to its
 * property's change signal.
 */
#include "page/sign_in/sign_in_state.h"

#include "tools/local_storage/local_storage.h"

SignInState::SignInState(QObject *parent) : QObject(parent)
{
    // Set before any subscription exists, so this first value is not forwarded as a change.
    isNoRemember.mutableValue() = LocalStorage::getBool(StorageKey::remember);
    m_subscriptions.push_back(notifySignal(email, this, &SignInState::emailChanged));
    m_subscriptions.push_back(notifySignal(password, this, &SignInState::passwordChanged));
    m_subscriptions.push_back(notifySignal(isNoRemember, this, &SignInState::isNoRememberChanged));
    m_subscriptions.push_back(notifySignal(isPwd, this, &SignInState::isPwdChanged));
}
