/*
 * Links each of the three password fields to its Qt change signal and keeps the subscriptions in
 * the state, so they last as long as it does.
 */
#include "page/change_password/change_password_state.h"

ChangePasswordState::ChangePasswordState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(oldPasswordController, this, &ChangePasswordState::oldPasswordChanged));
    m_subscriptions.push_back(notifySignal(newPasswordController, this, &ChangePasswordState::newPasswordChanged));
    m_subscriptions.push_back(
        notifySignal(confirmPasswordController, this, &ChangePasswordState::confirmPasswordChanged));
}
