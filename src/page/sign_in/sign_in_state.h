#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the e-mail sign-in screen.
class SignInState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ emailText WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ passwordText WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool isNoRemember READ isNoRememberValue NOTIFY isNoRememberChanged)
    Q_PROPERTY(bool isPwd READ isPwdValue WRITE setIsPwd NOTIFY isPwdChanged)

public:
    explicit SignInState(QObject *parent = nullptr);

    // The two text fields, as typed.
    Observable<QString> email;
    Observable<QString> password;
    // True: the account is not to be remembered (fields start empty).
    Observable<bool> isNoRemember{false};
    // True: the password field is obscured.
    Observable<bool> isPwd{true};

    QString emailText() const { return email(); }
    QString passwordText() const { return password(); }
    bool isNoRememberValue() const { return isNoRemember(); }
    bool isPwdValue() const { return isPwd(); }
    void setEmail(const QString &text) { email = text; }
    void setPassword(const QString &text) { password = text; }
    void setIsPwd(bool value) { isPwd = value; }

signals:
    void emailChanged();
    void passwordChanged();
    void isNoRememberChanged();
    void isPwdChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
