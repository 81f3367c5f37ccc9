/*
 * Drives the account screen: it opens the password and delete-account pages and signs out. logout
 * shows a loading dialog and calls the sign-out service. Whether the call succeeds or not, it
 * clears the stored credentials and sets the global sign state to signed out; success also records
 * a sign-out event and shows a toast.
 */
#include "page/account/account_logic.h"

#include <QPointer>

#include "global/global_state.h"
#include "internationalization/message.h"
#include "network/request/base_api.h"
#include "session/event_utils.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/navigator.h"
#include "tools/toast_utils.h"

AccountLogic::AccountLogic(QObject *parent) : QObject(parent), m_state(new AccountState(this)) {}

void AccountLogic::openSetPassword() { _openSetPassword().detach(); }

Task<void> AccountLogic::_openSetPassword()
{
    QPointer<AccountLogic> self(this);
    co_await Navigator::instance().toNamed(QStringLiteral("/setPassword"));
    // hasPassword is re-read after navigation returns, and only if this controller still exists.
    if (self)
        self->refreshHasPassword();
}

void AccountLogic::openChangePassword() { Navigator::instance().open(QStringLiteral("/changePassword")); }

void AccountLogic::openDeleteAccount() { Navigator::instance().open(QStringLiteral("/deleteAccount")); }

void AccountLogic::refreshHasPassword() { m_state->hasPassword = UserUtils::hasPassword(); }

Task<void> AccountLogic::logout()
{
    // Read now: the screen may be gone when the answer comes.
    const bool isNoRemember = m_state->isNoRemember();
    DialogUtils::showLoading();
    const NetResponse response = co_await BaseApi::instance().logout();
    DialogUtils::dismissDialog();
    if (response.isSuccess()) {
        logoutSuccess(isNoRemember);
        co_return;
    }
    ToastUtils::show(response.messageOr(QStringLiteral("error")));
    // A failed sign-out still clears local state, so the user ends up signed out either way.
    _clear(isNoRemember);
}

void AccountLogic::tapLogout() { logout().detach(); }

void AccountLogic::logoutSuccess(bool isNoRemember)
{
    const auto &user = UserUtils::userModule().value();
    // A missing or empty email is reported as "unknown".
    const QString email = user && user->email && !user->email->isEmpty() ? *user->email : QStringLiteral("unknown");
    EventUtils::setSignOutEvent(email).detach();
    ToastUtils::show(Messages::tr(QStringLiteral("logoutSuccess")));
    _clear(isNoRemember);
}

void AccountLogic::_clear(bool isNoRemember)
{
    // With isNoRemember, both stored values are overwritten with empty strings; otherwise they get
    // the remembered ones from UserUtils.
    const QString account = isNoRemember ? QString() : UserUtils::rememberedAccount;
    const QString password = isNoRemember ? QString() : UserUtils::rememberedPassword;
    LocalStorage::setString(StorageKey::account, account);
    LocalStorage::setString(StorageKey::password, password);
    GlobalState::instance().signState = SignState::signOut();
    GlobalState::instance().browserSignInPending = false;
}
