/*
 * Runs the delete-account screen. A tap toggles the agreement box. The delete tap refuses with a
 * toast until the box is set. Otherwise it calls the service behind a loading dialog and, on
 * success, signs out, toasts and returns to the main route.
 */
#include "page/delete_account/delete_account_logic.h"

#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/base_client_user_api.h"
#include "tools/dialog_utils.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

DeleteAccountLogic::DeleteAccountLogic(QObject *parent) : QObject(parent), m_state(new DeleteAccountState(this)) {}

// Reads and writes the same observable, so each call flips the box.
void DeleteAccountLogic::toggleAgree() { m_state->isAgree = !m_state->isAgree(); }

Task<void> DeleteAccountLogic::deleteAccount()
{
    if (!m_state->isAgree()) {
        ToastUtils::show(Messages::tr(QStringLiteral("clickAgree")));
        co_return;
    }
    DialogUtils::showLoading();
    const NetResponse response = co_await BaseClientUserApi::instance().deleteAccount();
    // The dialog closes before either outcome is shown.
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    deleteFinish();
}

void DeleteAccountLogic::tapDelete() { deleteAccount().detach(); }

void DeleteAccountLogic::deleteFinish()
{
    GlobalState::instance().signState = SignState::signOut();
    ToastUtils::show(Messages::tr(QStringLiteral("deleteAccountSuccess")));
    // Back on the main screen that is already there, never a second one.
    Navigator::instance().until(QStringLiteral("/main"));
}
