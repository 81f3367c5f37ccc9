/*
 * Ties each field of the sign-up form to its change signal and builds the send button's label. All
 * three countdown values feed the one countdownChanged signal. That signal is also the NOTIFY of
 * sendButtonText, so QML re-reads the label whenever any of them changes.
 */
#include "page/sign_up/sign_up_state.h"

#include "internationalization/message.h"

SignUpState::SignUpState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(emailController, this, &SignUpState::emailChanged));
    m_subscriptions.push_back(notifySignal(verifyCodeController, this, &SignUpState::verifyCodeChanged));
    m_subscriptions.push_back(notifySignal(passwordController, this, &SignUpState::passwordChanged));
    m_subscriptions.push_back(notifySignal(passwordConfirmController, this, &SignUpState::passwordConfirmChanged));
    m_subscriptions.push_back(notifySignal(inviteCodeController, this, &SignUpState::inviteCodeChanged));
    m_subscriptions.push_back(notifySignal(countdownSeconds, this, &SignUpState::countdownChanged));
    m_subscriptions.push_back(notifySignal(isCountdown, this, &SignUpState::countdownChanged));
    m_subscriptions.push_back(notifySignal(sendButtonEnable, this, &SignUpState::countdownChanged));
}

QString SignUpState::sendButtonText() const
{
    // Example: with isCountdown true and 42 seconds left, the label is "42s".
    return isCountdown() ? QString::number(countdownSeconds()) + QLatin1Char('s') : Messages::tr(QStringLiteral("sendEmail"));
}
