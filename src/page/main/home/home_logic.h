#pragma once
#include "common/observable.h"
#include "common/task.h"
#include "config/enum_obj.h"
#include "page/main/home/home_state.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

// Controller of the home screen's connect button and location choice: the
// connect, stop, reload and type-switch sequences.
//
// Rules that keep the button from ever getting stuck:
// - One sequence at a time: a tap or a type switch while one runs starts nothing.
// - Every sequence holds a ticket. A sign-out, a newer sequence or the time
//   limit makes it stale; after each wait a stale sequence stops what it
//   started and changes no state.
// - Any failure inside a step ends as "connectFail" and unConnected.
// - connecting and reloadConnect last at most connectTimeLimitMs.
class HomeLogic : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *state READ stateObject CONSTANT)

public:
    static constexpr int connectTimeLimitMs = 30000;

    // What other parts of the client supply (wired at start-up): the browser
    // sign-in, and the version check run after every sign-in.
    static std::function<void()> openBrowserSignIn;
    static std::function<void()> startVersionCheck;

    explicit HomeLogic(QObject *parent = nullptr); // subscribes to the sign state (onInit)
    ~HomeLogic() override;                         // cancels it (onClose)

    HomeState &state() { return *m_state; }
    QObject *stateObject() { return m_state; }

    Q_INVOKABLE void onReady();
    // The connect-mode line: the location list, then the chosen type.
    Q_INVOKABLE void clickLocation();
    Task<void> _clickLocation();
    // The sign-in-blocked link: the e-mail sign-in.
    Q_INVOKABLE void openSignIn();
    // The connect button.
    Q_INVOKABLE void clickConnect();
    Task<void> connect();
    Task<void> readyConnect();
    Task<bool> getConfigAndRules();
    Task<void> _startConnected();
    void connectFail();
    Task<void> stopConnect();
    Task<void> updateConnect();
    // The location list's result: stores the type, then connects or reconnects.
    Q_INVOKABLE void switchConnectType(const QString &typeText);
    void switchConnectType(const ConnectType &type);

    // A sequence holds the current ticket; a stale one no longer counts.
    bool isSequenceRunning() const { return m_runningTicket != 0 && m_runningTicket == m_ticket; }
    // For tests: the limit of the waiting states.
    void setTimeLimitForTesting(int ms) { m_limitMs = ms; }

private:
    struct Ticket {
        QPointer<HomeLogic> logic;
        int number;
        bool valid() const;
    };
    Ticket newTicket();
    // Runs one sequence, unless one is running; every failure becomes connectFail.
    Task<void> runExclusive(Task<void> (HomeLogic::*sequence)(Ticket), const char *name);
    Task<void> readyConnectSequence(Ticket ticket);
    Task<void> startSequence(Ticket ticket);
    Task<void> stopSequence(Ticket ticket);
    Task<void> updateSequence(Ticket ticket);
    Task<void> postSignInStart();
    void onConnectStateChanged(const ConnectState &state);
    void onTimeLimit();

    HomeState *m_state;
    Subscription m_signSubscription;
    Subscription m_connectSubscription;
    QTimer m_limit;
    int m_limitMs = connectTimeLimitMs;
    int m_ticket = 0;
    int m_runningTicket = 0;
};
