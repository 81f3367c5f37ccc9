/*
 * Drives the three-step forgotten-password form. Every field change re-runs verify to set whether
 * the main button is enabled, and the button dispatches through a map from the current step to its
 * action. Sending the e-mail moves to the code step, and the code step moves on without a request.
 * The password step sends e-mail, code and password together; success clears the remembered
 * sign-in, signs out and opens sign-in over the main route. onReady must run before the button
 * works, because it fills the map.
 */
#include "page/forget_password/forget_password_logic.h"

#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/client_user_api.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"
#include "tools/utils.h"
#include "tools/validation.h"

#include <QPointer>

ForgetPasswordLogic::ForgetPasswordLogic(QObject *parent) : QObject(parent), m_state(new ForgetPasswordState(this))
{
    // Each listener re-checks the form on any edit of the four fields; the subscriptions are held
    // by the controller, and each lambda captures this.
    for (Observable<QString> *field : {&m_state->emailController, &m_state->codeController,
                                       &m_state->newPwdController, &m_state->confirmPwdController})
        m_fieldListeners.push_back(field->listen([this](const QString &) { verify(); }));
}

void ForgetPasswordLogic::onReady()
{
    // Until this runs, the map is empty and pressMainButton does nothing.
    m_buttonFunctionMap = {
        {ForgetPasswordState::inputEmail, [this] { return _sendEmail(); }},
        {ForgetPasswordState::inputCode, [this] { return _confirmCode(); }},
        {ForgetPasswordState::inputPassword, [this] { return _confirmPassword(); }},
    };
    // Prefills the address last stored as the account; verify then enables the button if that is a
    // valid e-mail.
    m_state->emailController = LocalStorage::getString(StorageKey::account);
    verify();
}

void ForgetPasswordLogic::verify()
{
    ForgetPasswordState &s = *m_state;
    const QString step = s.curState();
    // The e-mail and code steps only set the button and leave errorMsg as it was.
    if (step == ForgetPasswordState::inputEmail) {
        s.confirmBtnEnable = Validation::isEmail(s.emailController());
        return;
    }
    if (step == ForgetPasswordState::inputCode) {
        s.confirmBtnEnable = !s.codeController().isEmpty();
        return;
    }
    // The checks run in order and the first failure wins: an empty new password gives
    // passwordEmpty whatever the confirm field holds. Matching passwords that pass isCorrectPsw
    // leave the key empty, which clears the error and enables the button.
    QString key;
    if (s.newPwdController().isEmpty())
        key = QStringLiteral("passwordEmpty");
    else if (!Utils::isCorrectPsw(s.newPwdController()))
        key = QStringLiteral("passwordInvalid");
    else if (s.confirmPwdController().isEmpty())
        key = QStringLiteral("confirmPasswordEmpty");
    else if (s.newPwdController() != s.confirmPwdController())
        key = QStringLiteral("passwordNotMatch");
    s.errorMsg = key.isEmpty() ? QString() : Messages::tr(key);
    s.confirmBtnEnable = key.isEmpty();
}

Task<void> ForgetPasswordLogic::pressMainButton()
{
    const auto action = m_buttonFunctionMap.find(m_state->curState());
    // A disabled button or a step with no action does nothing.
    if (!m_state->confirmBtnEnable() || action == m_buttonFunctionMap.end())
        co_return;
    // A copy: the action may outlive this controller's map.
    const std::function<Task<void>()> run = action->second;
    co_await run();
}

void ForgetPasswordLogic::tapMainButton() { pressMainButton().detach(); }

// Sends without checking confirmBtnEnable or the current step.
void ForgetPasswordLogic::tapSendAgain() { _sendEmail().detach(); }

void ForgetPasswordLogic::toggleNewPwdVisibility() { m_state->newPwdIsPwd = !m_state->newPwdIsPwd(); }

void ForgetPasswordLogic::toggleConfirmPwdVisibility() { m_state->confirmPwdIsPwd = !m_state->confirmPwdIsPwd(); }

Task<void> ForgetPasswordLogic::_sendEmail()
{
    QPointer<ForgetPasswordLogic> self(this);
    const QString email = m_state->emailController();
    DialogUtils::showLoading();
    const NetResponse response = co_await ClientUserApi::instance().sendForgetPwdCode(email);
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    ToastUtils::show(Messages::tr(QStringLiteral("sendCodeSuccess")));
    // The toast shows even if the page has closed; the state changes need the controller.
    if (!self)
        co_return;
    self->m_state->curState = ForgetPasswordState::inputCode;
    // Only an edit of one of the four fields re-runs verify, so the button stays off until the
    // user types.
    self->m_state->confirmBtnEnable = false;
    // Only the first step's label is replaced here; the later steps keep "confirm".
    self->m_state->btnStr = Messages::tr(QStringLiteral("confirm"));
}

Task<void> ForgetPasswordLogic::_confirmCode()
{
    // Nothing is sent: the service checks the code together with the new password.
    m_state->curState = ForgetPasswordState::inputPassword;
    // Stays off until an edit of a field re-runs verify with the password rules.
    m_state->confirmBtnEnable = false;
    co_return;
}

Task<void> ForgetPasswordLogic::_confirmPassword()
{
    QPointer<ForgetPasswordLogic> self(this);
    const QString email = m_state->emailController();
    const QString code = m_state->codeController();
    // The request enciphers the password itself: it gets the typed text.
    const QString password = m_state->newPwdController();
    DialogUtils::showLoading();
    const NetResponse response = co_await ClientUserApi::instance().forgetPassword(email, password, code);
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        // A failure at this step shows a dialog, not a toast.
        DialogUtils::showInfoDialog(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    submitSuccess();
}

void ForgetPasswordLogic::submitSuccess()
{
    // The remembered password is the old one now; forget it everywhere, so a
    // later sign-out cannot write it back.
    LocalStorage::setString(StorageKey::account, QString());
    LocalStorage::setString(StorageKey::password, QString());
    UserUtils::rememberedAccount.clear();
    UserUtils::rememberedPassword.clear();
    GlobalState::instance().signState = SignState::signOut();
    DialogUtils::showInfoDialog(Messages::tr(QStringLiteral("forgotPasswordSuccess")), QString(),
                                QStringLiteral("assets/images/icon_success.png"), true, [] {
                                    // Pops back to the existing main route before pushing sign-in,
                                    // so sign-in sits directly on main.
                                    Navigator &navigator = Navigator::instance();
                                    navigator.until(QStringLiteral("/main"));
                                    navigator.toNamed(QStringLiteral("/signIn")).detach();
                                });
}
