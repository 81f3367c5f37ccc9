/*
 * Links the agreement box to its Qt change signal.
 */
#include "page/delete_account/delete_account_state.h"

DeleteAccountState::DeleteAccountState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(isAgree, this, &DeleteAccountState::isAgreeChanged));
}
