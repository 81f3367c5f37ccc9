#pragma once
#include "common/observable.h"
#include "config/enum_obj.h"
#include "global/sign_state.h"
#include "module/invite_register_response_entity.h"

#include <optional>

// The process-wide state that screens and controllers observe, and the one
// reaction shared by every way of losing the session.
class GlobalState {
public:
    static GlobalState &instance();

    Observable<bool> browserSignInPending{false};
    Observable<std::optional<InviteRegisterResponseData>> inviteInfo{std::nullopt};
    Observable<SignState> signState{SignState::signOut()};
    Observable<ConnectState> connectState{ConnectState::unConnected()};
    Observable<ConnectType> connectType{ConnectType::smart()};

    // Once, at start: the initial sign state from the stored user record, then the listeners.
    void init();

    void signStateChanged(const SignState &state);
    void connectStateChanged(const ConnectState &state);
    void signOut();

    bool isSignIn() const { return signState() == SignState::signIn(); }
    bool isSignOut() const { return signState() == SignState::signOut(); }
    bool isOffline() const { return signState() == SignState::offLine(); }
    bool isUnConnected() const { return connectState().value() == 0; }
    bool isConnecting() const { return connectState().value() == 1; }
    bool isConnected() const { return connectState().value() == 2; }
    bool isReloadConnect() const { return connectState().value() == 4; }
    bool isSmartType() const { return connectType().text() == QLatin1String("smart"); }
    bool isLocationType() const { return connectType().text() == QLatin1String("location"); }

private:
    GlobalState() = default;
    void _initSignState();
    void _initListener();
};
