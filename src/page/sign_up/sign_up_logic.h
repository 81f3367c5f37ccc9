#pragma once
#include "common/task.h"
#include "page/sign_up/countdown_ticker.h"
#include "page/sign_up/sign_up_state.h"

#include <QObject>
#include <memory>

// Controller of the sign-up form: the e-mailed code with its countdown, the
// checks and the sign-up request. The new account is not signed in.
class SignUpLogic : public QObject {
    Q_OBJECT

public:
    explicit SignUpLogic(QObject *parent = nullptr, CountdownTickerFactory tickers = timerTickers());
    ~SignUpLogic() override;

    SignUpState &state() { return *m_state; }

    Task<void> sendCode();
    Q_INVOKABLE void tapSendCode();
    // Starts the countdown; a running one starts over (there is only ever one).
    void startCountdown();
    void clearTimer();
    bool isTimerRunning() const { return m_ticker != nullptr; }
    bool verify();
    Task<void> signUp();
    Q_INVOKABLE void tapSignUp();
    void signUpSuccess();
    Q_INVOKABLE void onClose();

private:
    void tick();

    SignUpState *m_state;
    CountdownTickerFactory m_tickers;
    std::unique_ptr<CountdownTicker> m_ticker;
};
