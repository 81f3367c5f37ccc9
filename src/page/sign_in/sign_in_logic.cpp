/*
 * Drives the e-mail sign-in screen. When the screen is ready, it fills the form from the
 * remembered account. Before any request it checks the fields, and after a successful sign-in it
 * stores the account with its enciphered password and clears the route stack down to the main
 * page. SignInState holds every value, and the controller only reads and writes its Observables.
 * Local storage keeps the remembered password in enciphered form, and signIn relies on that so it
 * does not encipher it a second time.
 */
#include "page/sign_in/sign_in_logic.h"

#include "tools/toast_utils.h"
#include "internationalization/message.h"
#include "tools/navigator.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "session/login_utils.h"
#include "session/user_utils.h"
#include "tools/validation.h"

#include <QPointer>

SignInLogic::SignInLogic(QObject *parent) : QObject(parent), m_state(new SignInState(this)) {}

void SignInLogic::onReady() { checkRemember(); }

void SignInLogic::checkRemember()
{
    // The flag is read from storage when the state is built; while it is set, the fields are not
    // filled in.
    if (m_state->isNoRemember())
        return;
    m_state->email = LocalStorage::getString(StorageKey::account);
    const QString stored = LocalStorage::getString(StorageKey::password);
    if (!stored.isEmpty()) {
        try {
            m_state->password = EncryptUtils::aesDecrypt(stored);
        } catch (const std::exception &e) {
            // A damaged remembered password is simply not filled in.
            writeOperationLog(QStringLiteral("remembered password unreadable: ") + QString::fromUtf8(e.what()));
        }
    }
}

// Checks run in this order: email empty, email shape, password empty. The first failure stops the
// checks, so only its toast is shown.
bool SignInLogic::verify()
{
    if (m_state->email().isEmpty()) {
        ToastUtils::show(Messages::tr(QStringLiteral("emailEmpty")));
        return false;
    }
    if (!Validation::isEmail(m_state->email())) {
        ToastUtils::show(Messages::tr(QStringLiteral("emailInvalid")));
        return false;
    }
    if (m_state->password().isEmpty()) {
        ToastUtils::show(Messages::tr(QStringLiteral("passwordEmpty")));
        return false;
    }
    return true;
}

Task<void> SignInLogic::signIn()
{
    if (!verify())
        co_return;
    // The controller may be destroyed while the request is awaited; the guard keeps signSuccess
    // from running on it then.
    QPointer<SignInLogic> self(this);
    const QString email = m_state->email();
    const QString typed = m_state->password();
    // The service only ever receives the enciphered form; the remembered
    // password is stored in that form already.
    const QString password =
        typed == LocalStorage::getString(StorageKey::password) ? typed : EncryptUtils::aesEncrypt(typed);
    DialogUtils::showLoading();
    try {
        LoginUtils::SignInArgs args;
        args.email = email;
        args.password = password;
        // A false result with no exception shows nothing here, and the loading dialog is still
        // dismissed below.
        const bool ok = co_await LoginUtils::signIn(args);
        if (ok && self)
            self->signSuccess();
    } catch (const std::exception &e) {
        ToastUtils::show(QString::fromUtf8(e.what()));
        writeOperationLog(QStringLiteral("signInError---") + QString::fromUtf8(e.what()));
    }
    // Reached after success, after a false result and after a caught exception, so the loading
    // overlay closes in each of those cases.
    DialogUtils::dismissDialog();
}

void SignInLogic::tapSignIn() { signIn().detach(); }

void SignInLogic::togglePasswordVisibility() { m_state->isPwd = !m_state->isPwd(); }

void SignInLogic::signSuccess()
{
    UserUtils::rememberedAccount = m_state->email();
    // checkRemember fills the field with the deciphered text, so enciphering here gives the stored
    // form again.
    UserUtils::rememberedPassword = EncryptUtils::aesEncrypt(m_state->password());
    LocalStorage::setString(StorageKey::account, UserUtils::rememberedAccount);
    LocalStorage::setString(StorageKey::password, UserUtils::rememberedPassword);
    Navigator::instance().until(QStringLiteral("/main"));
}
