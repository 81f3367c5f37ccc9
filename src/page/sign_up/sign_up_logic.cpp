/*
 * Runs the sign-up form. Sending the e-mailed code starts a countdown that disables the send
 * button. Submitting checks every field, enciphers the password, posts the sign-up request and
 * goes back on success. The ticks come from a ticker made by the injected factory: holding it in
 * m_ticker keeps it ticking, and resetting it stops the ticks. Each awaited request holds a
 * QPointer, so a controller destroyed meanwhile is not touched afterwards.
 */
#include "page/sign_up/sign_up_logic.h"

#include "internationalization/message.h"
#include "network/request/base_api.h"
#include "session/event_utils.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"
#include "tools/utils.h"
#include "tools/validation.h"

#include <QPointer>

// The factory is only stored; no ticker exists until a code has been sent.
SignUpLogic::SignUpLogic(QObject *parent, CountdownTickerFactory tickers)
    : QObject(parent), m_state(new SignUpState(this)), m_tickers(std::move(tickers))
{
}

// The ticker calls into this controller: it must go first.
SignUpLogic::~SignUpLogic() { clearTimer(); }

Task<void> SignUpLogic::sendCode()
{
    const QString email = m_state->emailController();
    // An empty or malformed address is refused without a request, and the empty case gets its own
    // message.
    if (email.isEmpty() || !Validation::isEmail(email)) {
        ToastUtils::refuse(email.isEmpty() ? "emailEmpty" : "emailInvalid");
        co_return;
    }
    QPointer<SignUpLogic> self(this);
    const NetResponse response = co_await BaseApi::instance().sendSignUpCode(email);
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    ToastUtils::show(Messages::tr(QStringLiteral("sendCodeSuccess")));
    // The countdown starts only after the service accepts the send; after a failed send the button
    // stays enabled.
    if (self)
        self->startCountdown();
}

void SignUpLogic::tapSendCode()
{
    // The button is disabled during the countdown, so a tap then does nothing.
    if (m_state->sendButtonEnable())
        sendCode().detach();
}

void SignUpLogic::startCountdown()
{
    // The button stays enabled while its request runs, so two sends can both
    // succeed: the second starts the one countdown over instead of adding a timer.
    clearTimer();
    m_state->countdownSeconds = SignUpState::countdownSecondsInit;
    m_state->isCountdown = true;
    m_state->sendButtonEnable = false;
    m_ticker = m_tickers([this] { tick(); });
}

void SignUpLogic::tick()
{
    // The count runs from 60 down to 1, and a tick that finds 1 ends the countdown instead of
    // showing 0. Example: after the start, 59 ticks bring the value to 1, and the 60th tick
    // restores 60 and re-enables the button.
    if (m_state->countdownSeconds() > 1) {
        m_state->countdownSeconds = m_state->countdownSeconds() - 1;
        return;
    }
    m_state->isCountdown = false;
    m_state->sendButtonEnable = true;
    m_state->countdownSeconds = SignUpState::countdownSecondsInit;
    // Ends the ticks; isTimerRunning reports false afterwards.
    clearTimer();
}

void SignUpLogic::clearTimer() { m_ticker.reset(); }

void SignUpLogic::onClose() { clearTimer(); }

bool SignUpLogic::verify()
{
    const SignUpState &s = *m_state;
    // Checks follow the form's order and stop at the first failure, so only its toast appears. The
    // result of refuse is returned as the verdict.
    if (s.emailController().isEmpty())
        return ToastUtils::refuse("emailEmpty");
    if (!Validation::isEmail(s.emailController()))
        return ToastUtils::refuse("emailInvalid");
    if (s.verifyCodeController().isEmpty())
        return ToastUtils::refuse("verifyCodeEmpty");
    if (s.passwordController().isEmpty())
        return ToastUtils::refuse("passwordEmpty");
    if (!Utils::isCorrectPsw(s.passwordController()))
        return ToastUtils::refuse("passwordInvalid");
    if (s.passwordConfirmController().isEmpty())
        return ToastUtils::refuse("confirmPasswordEmpty");
    // An exact comparison, with no trimming.
    if (s.passwordController() != s.passwordConfirmController())
        return ToastUtils::refuse("passwordNotMatch");
    return true;
}

Task<void> SignUpLogic::signUp()
{
    if (!verify())
        co_return;
    QPointer<SignUpLogic> self(this);
    const QString email = m_state->emailController();
    // The request sends the password as given: it is enciphered here, once.
    const QString password = EncryptUtils::aesEncrypt(m_state->passwordController());
    const QString verifyCode = m_state->verifyCodeController();
    const QString shareCode = m_state->inviteCodeController();
    DialogUtils::showLoading();
    const NetResponse response = co_await BaseApi::instance().signUp(email, password, verifyCode, shareCode);
    // The overlay is dismissed before the result is examined, so it closes on failure as well as
    // success.
    DialogUtils::dismissDialog();
    if (!response.isSuccess()) {
        ToastUtils::show(response.messageOr(QStringLiteral("error")));
        co_return;
    }
    if (self)
        self->signUpSuccess();
}

void SignUpLogic::tapSignUp() { signUp().detach(); }

void SignUpLogic::signUpSuccess()
{
    ToastUtils::show(Messages::tr(QStringLiteral("signUpSuccess")));
    // The event is started but not awaited, so going back does not wait for it.
    EventUtils::setSignUpEvent().detach();
    Navigator::instance().back();
}
