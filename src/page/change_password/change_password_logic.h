#pragma once
#include "common/task.h"
#include "page/change_password/change_password_state.h"

#include <QObject>

// Controller of the change-password form. A changed password ends the session.
class ChangePasswordLogic : public QObject {
    Q_OBJECT

public:
    explicit ChangePasswordLogic(QObject *parent = nullptr);

    ChangePasswordState &state() { return *m_state; }

    bool verify();
    Task<void> modifyPwd();
    Q_INVOKABLE void tapConfirm();
    // Touches global objects only: the sign-out it starts closes this page.
    // `newPassword` is the enciphered text the service accepted.
    static void modifySuccess(const QString &newPassword);

private:
    ChangePasswordState *m_state;
};
