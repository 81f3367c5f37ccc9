/*
 * Ties both password fields to the change signals of their properties, so the form sees each edit.
 */
#include "page/set_password/set_password_state.h"

SetPasswordState::SetPasswordState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(newPasswordController, this, &SetPasswordState::newPasswordChanged));
    m_subscriptions.push_back(notifySignal(confirmPasswordController, this, &SetPasswordState::confirmPasswordChanged));
}
