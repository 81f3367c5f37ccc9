/*
 * Holds the sign-up form as Observable fields. QML can read and write the five text fields, but
 * only read the three countdown values, which the controller sets. countdownSeconds starts at
 * countdownSecondsInit and goes back there when a countdown ends. isCountdown and sendButtonEnable
 * change together: in each state the controller leaves them in, one is the opposite of the other.
 * sendButtonText is computed on each read rather than stored, and it shares the countdown signal.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the sign-up form and its send-code countdown.
class SignUpState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString verifyCode READ verifyCode WRITE setVerifyCode NOTIFY verifyCodeChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString passwordConfirm READ passwordConfirm WRITE setPasswordConfirm NOTIFY passwordConfirmChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode WRITE setInviteCode NOTIFY inviteCodeChanged)
    Q_PROPERTY(int countdownSeconds READ countdownSecondsValue NOTIFY countdownChanged)
    Q_PROPERTY(bool isCountdown READ isCountdownValue NOTIFY countdownChanged)
    Q_PROPERTY(bool sendButtonEnable READ sendButtonEnableValue NOTIFY countdownChanged)
    Q_PROPERTY(QString sendButtonText READ sendButtonText NOTIFY countdownChanged)

public:
    explicit SignUpState(QObject *parent = nullptr);

    // The length of a countdown in ticks; with the default one-second ticker, that is one minute.
    static constexpr int countdownSecondsInit = 60;

    // The text fields, as typed.
    Observable<QString> emailController;
    Observable<QString> verifyCodeController;
    Observable<QString> passwordController;
    Observable<QString> passwordConfirmController;
    Observable<QString> inviteCodeController;
    // Seconds left. While idle it stays at countdownSecondsInit, so its value only matters while
    // isCountdown is true.
    Observable<int> countdownSeconds{countdownSecondsInit};
    Observable<bool> isCountdown{false};
    // Gates tapSendCode and is false for the whole countdown.
    Observable<bool> sendButtonEnable{true};

    // "60s" ... "1s" while counting down, else the send-code label.
    QString sendButtonText() const;

    QString email() const { return emailController(); }
    QString verifyCode() const { return verifyCodeController(); }
    QString password() const { return passwordController(); }
    QString passwordConfirm() const { return passwordConfirmController(); }
    QString inviteCode() const { return inviteCodeController(); }
    int countdownSecondsValue() const { return countdownSeconds(); }
    bool isCountdownValue() const { return isCountdown(); }
    bool sendButtonEnableValue() const { return sendButtonEnable(); }
    void setEmail(const QString &text) { emailController = text; }
    void setVerifyCode(const QString &text) { verifyCodeController = text; }
    void setPassword(const QString &text) { passwordController = text; }
    void setPasswordConfirm(const QString &text) { passwordConfirmController = text; }
    void setInviteCode(const QString &text) { inviteCodeController = text; }

signals:
    void emailChanged();
    void verifyCodeChanged();
    void passwordChanged();
    void passwordConfirmChanged();
    void inviteCodeChanged();
    void countdownChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
