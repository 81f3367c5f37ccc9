/*
 * Holds the two text fields of the set-password form as Observable values and exposes them to QML
 * as read-write properties. The getters and setters only read or assign the Observables. The
 * change signals come from the subscriptions the constructor stores, which live as long as the
 * object.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the set-password form (accounts that have no password yet).
class SetPasswordState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)

public:
    explicit SetPasswordState(QObject *parent = nullptr);

    Observable<QString> newPasswordController;
    Observable<QString> confirmPasswordController;

    QString newPassword() const { return newPasswordController(); }
    QString confirmPassword() const { return confirmPasswordController(); }
    void setNewPassword(const QString &text) { newPasswordController = text; }
    void setConfirmPassword(const QString &text) { confirmPasswordController = text; }

signals:
    void newPasswordChanged();
    void confirmPasswordChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
