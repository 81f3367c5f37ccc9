#pragma once
#include "common/task.h"
#include "page/account/account_state.h"

#include <QObject>

// Controller of the account screen: the sign-out.
class AccountLogic : public QObject {
    Q_OBJECT

public:
    explicit AccountLogic(QObject *parent = nullptr);

    AccountState &state() { return *m_state; }

    // The rows: set password (the flag is read again when that screen
    // closes), change password, delete account.
    Q_INVOKABLE void openSetPassword();
    Task<void> _openSetPassword();
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void openDeleteAccount();
    // Reads the password flag again (after the set-password page closed).
    Q_INVOKABLE void refreshHasPassword();
    // Tells the service, then signs out here whatever it answered.
    Task<void> logout();
    Q_INVOKABLE void tapLogout();
    // Both touch global objects only: the sign-out closes this screen.
    static void logoutSuccess(bool isNoRemember);
    static void _clear(bool isNoRemember);

private:
    AccountState *m_state;
};
