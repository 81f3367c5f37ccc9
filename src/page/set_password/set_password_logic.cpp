/*
 * Checks the two typed passwords, sends the new one, then refreshes the password flag in the
 * stored user record and goes back. Validation toasts the first rule that fails. The request runs
 * behind the loading overlay, and the screen is left only if the controller still exists after the
 * awaits.
 */
#include "page/set_password/set_password_logic.h"

#include "internationalization/message.h"
#include "module/user_info_response_entity.h"
#include "network/request/base_client_user_api.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"
#include "tools/utils.h"

#include <QPointer>

SetPasswordLogic::SetPasswordLogic(QObject *parent) : QObject(parent), m_state(new SetPasswordState(this)) {}

bool SetPasswordLogic::isVerifySuccess()
{
    const SetPasswordState &s = *m_state;
    const bool empty = s.newPasswordController().isEmpty();
    if (empty)
        ToastUtils::refuse("newPasswordEmpty");
    if (!Utils::isCorrectPsw(s.newPasswordController()))
        return ToastUtils::refuse("passwordInvalid");
    if (s.confirmPasswordController().isEmpty())
        return ToastUtils::refuse("confirmPasswordEmpty");
    if (s.newPasswordController() != s.confirmPasswordController())
        return ToastUtils::refuse("passwordNotMatch");
    // An empty new password is refused here, even if every later check passed.
    return !empty;
}

Task<void> SetPasswordLogic::setPwd()
{
    if (!isVerifySuccess())
        co_return;
    QPointer<SetPasswordLogic> self(this);
    // The request enciphers the password itself: it gets the typed text.
    const QString password = m_state->newPasswordController();
    DialogUtils::showLoading();
    const NetResponse response = co_await BaseClientUserApi::instance().initPassword(password);
    // On failure the overlay goes first, and the user record is still re-read before the server's
    // message is shown.
    if (!response.isSuccess()) {
        DialogUtils::dismissDialog();
        co_await refreshUserInfo();
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    // On success the record is refreshed while the overlay is up, so the flag is current before
    // the screen goes back.
    co_await refreshUserInfo();
    DialogUtils::dismissDialog();
    ToastUtils::show(Messages::tr(QStringLiteral("setSuccess")));
    if (self)
        Navigator::instance().back();
}

void SetPasswordLogic::tapConfirm() { setPwd().detach(); }

Task<void> SetPasswordLogic::refreshUserInfo()
{
    const NetResponse response = co_await BaseClientUserApi::instance().getUserInfo();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    const auto fresh = UserInfoResponseEntity::fromJson(response.data.value_or(Json())).data;
    auto &user = UserUtils::userModule().mutableValue();
    // Signed out meanwhile: there is no record to update.
    if (!fresh || !user)
        co_return;
    // Only this field: the rest of the record (the session token above all)
    // is the client's own.
    user->pwdIsNull = fresh->pwdIsNull;
    // After pwdIsNull is copied, the record is refreshed and written back to the user info file.
    UserUtils::userModule().refresh();
    UserUtils::updateUserInfoFile();
}
