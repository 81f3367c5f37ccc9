#pragma once
#include "common/task.h"
#include "page/sign_in/sign_in_state.h"

#include <QObject>

// Controller of the e-mail sign-in screen, with the remembered account.
class SignInLogic : public QObject {
    Q_OBJECT

public:
    explicit SignInLogic(QObject *parent = nullptr);

    SignInState &state() { return m_state; }

    void onReady();
    void checkRemember();
    bool verify();
    Task<void> signIn();
    void signSuccess();

private:
    SignInState m_state;
};
