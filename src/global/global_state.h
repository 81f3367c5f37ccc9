#pragma once
#include "common/observable.h"
#include "config/enum_obj.h"
#include "global/sign_state.h"
#include "module/invite_register_response_entity.h"

#include <functional>
#include <optional>
#include <vector>

// The process-wide state that screens and controllers observe, and the one
// reaction shared by every way of losing the session.
class GlobalState {
public:
    // The steps of the session layers above this one, wired at start-up so
    // that the state itself depends on nothing above it. Unwired steps are skipped.
    struct SessionHooks {
        std::function<bool()> restoreSession;   // a stored session exists (and is now loaded)
        std::function<void()> closeConnect;     // stop the core (not waited for)
        std::function<void()> closePushChannel; // close the push channel
        std::function<void()> clearUserCache;   // forget the user's data
        std::function<void()> onConnected;      // the "start_accelerate" usage event
    };

    static GlobalState &instance();

    Observable<bool> browserSignInPending{false};
    Observable<std::optional<InviteRegisterResponseData>> inviteInfo{std::nullopt};
    Observable<SignState> signState{SignState::signOut()};
    Observable<ConnectState> connectState{ConnectState::unConnected()};
    Observable<ConnectType> connectType{ConnectType::smart()};

    void setSessionHooks(SessionHooks hooks) { m_hooks = std::move(hooks); }

    // At start: the initial sign state from the stored user record, then the
    // listeners. Running it again re-reads the record and keeps one set of listeners.
    void init();

    void signStateChanged(const SignState &state);
    void connectStateChanged(const ConnectState &state);
    void signOut();

    bool isSignIn() const { return signState() == SignState::signIn(); }
    bool isSignOut() const { return signState() == SignState::signOut(); }
    bool isOffline() const { return signState() == SignState::offLine(); }
    bool isUnConnected() const { return connectState() == ConnectState::unConnected(); }
    bool isConnecting() const { return connectState() == ConnectState::connecting(); }
    bool isConnected() const { return connectState() == ConnectState::connected(); }
    bool isReloadConnect() const { return connectState() == ConnectState::reloadConnect(); }
    bool isSmartType() const { return connectType() == ConnectType::smart(); }
    bool isLocationType() const { return connectType() == ConnectType::location(); }

    // Back to the state of a fresh process (test isolation).
    void resetForTesting();

private:
    GlobalState() = default;
    void _initSignState();
    void _initListener();

    SessionHooks m_hooks;
    std::vector<Subscription> m_listeners;
};
