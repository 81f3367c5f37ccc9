#include "page/change_password/change_password_logic.h"

#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/base_client_user_api.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"
#include "tools/utils.h"

ChangePasswordLogic::ChangePasswordLogic(QObject *parent) : QObject(parent), m_state(new ChangePasswordState(this)) {}

bool ChangePasswordLogic::verify()
{
    const ChangePasswordState &s = *m_state;
    // The current password is the service's to judge, not the rule's.
    if (s.oldPasswordController().isEmpty())
        return ToastUtils::refuse("oldPasswordEmpty");
    if (s.newPasswordController().isEmpty())
        return ToastUtils::refuse("newPasswordEmpty");
    if (!Utils::isCorrectPsw(s.newPasswordController()))
        return ToastUtils::refuse("passwordInvalid");
    if (s.confirmPasswordController().isEmpty())
        return ToastUtils::refuse("confirmPasswordEmpty");
    if (s.newPasswordController() != s.confirmPasswordController())
        return ToastUtils::refuse("passwordNotMatch");
    return true;
}

Task<void> ChangePasswordLogic::modifyPwd()
{
    if (!verify())
        co_return;
    // The request sends both as given: they are enciphered here, once.
    const QString oldPassword = EncryptUtils::aesEncrypt(m_state->oldPasswordController());
    const QString newPassword = EncryptUtils::aesEncrypt(m_state->newPasswordController());
    DialogUtils::showLoading();
    const NetResponse response = co_await BaseClientUserApi::instance().modifyPwd(oldPassword, newPassword);
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    modifySuccess(newPassword);
}

void ChangePasswordLogic::tapConfirm() { modifyPwd().detach(); }

void ChangePasswordLogic::modifySuccess(const QString &newPassword)
{
    ToastUtils::show(Messages::tr(QStringLiteral("modifySuccess")));
    // A remembered account keeps working: it gets the new password, as an
    // e-mail sign-in with it would store it. Read before the sign-out forgets the user.
    const auto &user = UserUtils::userModule().value();
    const QString email = user && user->email ? *user->email : QString();
    if (!LocalStorage::getBool(StorageKey::remember) && !email.isEmpty()) {
        UserUtils::rememberedAccount = email;
        UserUtils::rememberedPassword = newPassword;
        LocalStorage::setString(StorageKey::account, email);
        LocalStorage::setString(StorageKey::password, newPassword);
    }
    GlobalState::instance().signState = SignState::signOut();
    // Back on the main screen that is already there (the sign-out did so
    // when it ran; this covers a sign state that was not "signIn").
    Navigator::instance().until(QStringLiteral("/main"));
}
