#pragma once
#include "common/observable.h"

#include <QString>

// State of the e-mail sign-in screen.
class SignInState {
public:
    SignInState();

    QString email;
    QString password;
    // True: the account is not to be remembered (fields start empty).
    Observable<bool> isNoRemember{false};
    // True: the password field is obscured.
    Observable<bool> isPwd{true};
};
