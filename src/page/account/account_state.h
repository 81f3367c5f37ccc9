#pragma once
#include "common/observable.h"

#include <QObject>
#include <QVariant>
#include <optional>
#include <vector>

// State of the account screen, shared with the sign-out.
class AccountState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isNoRemember READ isNoRememberValue NOTIFY isNoRememberChanged)
    // true, false, or undefined while unknown.
    Q_PROPERTY(QVariant hasPassword READ hasPasswordValue NOTIFY hasPasswordChanged)
    // The signed-in user's e-mail address.
    Q_PROPERTY(QString email READ email CONSTANT)

public:
    explicit AccountState(QObject *parent = nullptr);

    // True: the account is not to be remembered after a sign-out.
    Observable<bool> isNoRemember{false};
    Observable<std::optional<bool>> hasPassword;

    bool isNoRememberValue() const { return isNoRemember(); }
    QString email() const;
    QVariant hasPasswordValue() const { return hasPassword() ? QVariant(*hasPassword()) : QVariant(); }

signals:
    void isNoRememberChanged();
    void hasPasswordChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
