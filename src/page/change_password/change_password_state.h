/*
 * Holds the change-password form's three fields as observables, with Qt property getters and
 * setters over them, so the view reads and writes the same values the controller checks.
 */
#pragma once
#include "common/observable.h"

#include <QObject>
#include <QString>
#include <vector>

// State of the change-password form.
class ChangePasswordState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString oldPassword READ oldPassword WRITE setOldPassword NOTIFY oldPasswordChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY newPasswordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)

public:
    explicit ChangePasswordState(QObject *parent = nullptr);

    Observable<QString> oldPasswordController;
    Observable<QString> newPasswordController;
    Observable<QString> confirmPasswordController;

    QString oldPassword() const { return oldPasswordController(); }
    QString newPassword() const { return newPasswordController(); }
    QString confirmPassword() const { return confirmPasswordController(); }
    // Writing goes through the observable, so the change signal comes from the link made in the
    // constructor, not from the setter.
    void setOldPassword(const QString &text) { oldPasswordController = text; }
    void setNewPassword(const QString &text) { newPasswordController = text; }
    void setConfirmPassword(const QString &text) { confirmPasswordController = text; }

signals:
    void oldPasswordChanged();
    void newPasswordChanged();
    void confirmPasswordChanged();

private:
    std::vector<Subscription> m_subscriptions;
};
