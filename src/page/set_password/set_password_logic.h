#pragma once
#include "common/task.h"
#include "page/set_password/set_password_state.h"

#include <QObject>

// Controller of the set-password form. The session stays as it is.
class SetPasswordLogic : public QObject {
    Q_OBJECT

public:
    explicit SetPasswordLogic(QObject *parent = nullptr);

    SetPasswordState &state() { return *m_state; }

    // An empty new password is reported and the checks go on, so that the
    // user sees what else is missing in the same attempt.
    bool isVerifySuccess();
    Task<void> setPwd();
    Q_INVOKABLE void tapConfirm();
    // Takes the fresh "has no password" flag of the user record.
    static Task<void> refreshUserInfo();

private:
    SetPasswordState *m_state;
};
