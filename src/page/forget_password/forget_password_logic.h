#pragma once
#include "common/task.h"
#include "page/forget_password/forget_password_state.h"

#include <QObject>
#include <functional>
#include <map>
#include <vector>

// Controller of the forgotten-password form: e-mail, then the mailed code,
// then the new password; the service checks the code only at the last step.
class ForgetPasswordLogic : public QObject {
    Q_OBJECT

public:
    explicit ForgetPasswordLogic(QObject *parent = nullptr);

    ForgetPasswordState &state() { return *m_state; }

    Q_INVOKABLE void onReady();
    // Enables the main button for the current step; on the password step
    // also sets the error text. Runs on every change of a field.
    void verify();
    // The main button: the action of the current step, when enabled.
    Task<void> pressMainButton();
    Q_INVOKABLE void tapMainButton();
    // The "send again" link of the code step.
    Q_INVOKABLE void tapSendAgain();
    Q_INVOKABLE void toggleNewPwdVisibility();
    Q_INVOKABLE void toggleConfirmPwdVisibility();

    Task<void> _sendEmail();
    Task<void> _confirmCode();
    Task<void> _confirmPassword();
    // Touches global objects only: the sign-out it starts closes this page.
    static void submitSuccess();

private:
    ForgetPasswordState *m_state;
    std::map<QString, std::function<Task<void>()>> m_buttonFunctionMap;
    std::vector<Subscription> m_fieldListeners;
};
