/*
 * Builds the forgotten-password state. The button starts with the send-e-mail label, each
 * observable is linked to its Qt signal, and the tip text comes from the current step. Both
 * obscuring flags share one signal.
 */
#include "page/forget_password/forget_password_state.h"

#include "internationalization/message.h"

ForgetPasswordState::ForgetPasswordState(QObject *parent) : QObject(parent)
{
    // Set before the links are made, as the label of the first step.
    btnStr.mutableValue() = Messages::tr(QStringLiteral("sendEmail"));
    m_subscriptions.push_back(notifySignal(emailController, this, &ForgetPasswordState::emailChanged));
    m_subscriptions.push_back(notifySignal(codeController, this, &ForgetPasswordState::codeChanged));
    m_subscriptions.push_back(notifySignal(newPwdController, this, &ForgetPasswordState::newPwdChanged));
    m_subscriptions.push_back(notifySignal(confirmPwdController, this, &ForgetPasswordState::confirmPwdChanged));
    m_subscriptions.push_back(notifySignal(curState, this, &ForgetPasswordState::curStateChanged));
    m_subscriptions.push_back(notifySignal(btnStr, this, &ForgetPasswordState::btnStrChanged));
    m_subscriptions.push_back(notifySignal(confirmBtnEnable, this, &ForgetPasswordState::confirmBtnEnableChanged));
    m_subscriptions.push_back(notifySignal(errorMsg, this, &ForgetPasswordState::errorMsgChanged));
    // Both flags use one signal, so the view re-reads both properties when either one toggles.
    m_subscriptions.push_back(notifySignal(newPwdIsPwd, this, &ForgetPasswordState::obscuringChanged));
    m_subscriptions.push_back(notifySignal(confirmPwdIsPwd, this, &ForgetPasswordState::obscuringChanged));
}

QString ForgetPasswordState::tipKey(const QString &step)
{
    if (step == inputCode)
        return QStringLiteral("checkCode");
    if (step == inputPassword)
        return QStringLiteral("resetPassword");
    // Any other value, the e-mail step included, falls back to the e-mail tip.
    return QStringLiteral("enterEmail");
}

// Re-read on curStateChanged, which the tip property shares.
QString ForgetPasswordState::tip() const { return Messages::tr(tipKey(curState())); }
