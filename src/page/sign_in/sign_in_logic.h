#pragma once
#include "common/task.h"
#include "page/sign_in/sign_in_state.h"

#include <QObject>

// Controller of the e-mail sign-in screen, with the remembered account.
class SignInLogic : public QObject {
    Q_OBJECT

public:
    explicit SignInLogic(QObject *parent = nullptr);

    SignInState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    void checkRemember();
    bool verify();
    Task<void> signIn();
    // The sign-in button: starts signIn without waiting.
    Q_INVOKABLE void tapSignIn();
    Q_INVOKABLE void togglePasswordVisibility();
    void signSuccess();

private:
    SignInState *m_state;
};
