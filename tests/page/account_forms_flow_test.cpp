// The account forms against the stand-in: each success path ends with a
// password sign-in (a password enciphered twice would not sign in), the
// flows that sign out land on the one existing main screen, and the
// remembered account survives what it should.

#include "account_forms_fixture.h"

#include "page/account/account_logic.h"
#include "page/change_password/change_password_logic.h"
#include "page/delete_account/delete_account_logic.h"
#include "page/forget_password/forget_password_logic.h"
#include "page/set_password/set_password_logic.h"
#include "page/sign_up/sign_up_logic.h"
#include "sandbox_seed.h"
#include "session/login_utils.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"

namespace {
// A password unlike the demo account's. The change-password loop also uses it as the old password
// in its second case.
const QString kNew = QStringLiteral("Brand9new!");
// The expected stack after a flow that signs out: the main screen alone.
const QStringList kMainOnly{QStringLiteral("/main")};
} // namespace

TEST_F(AccountFormsTest, SignUpWithTheMailedCodeThenSignIn)
{
    const QString email = QStringLiteral("fresh@trevo.dev");
    open({"/signIn", "/signUp"});
    ManualTickers tickers;
    // The hand-ticked factory means any countdown started by sendCode moves only when the test
    // ticks it.
    SignUpLogic logic(nullptr, tickers.factory());
    logic.state().emailController = email;
    waitFor(logic.sendCode());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Send verify code success")));
    const QString code = mailedCode(email);
    ASSERT_EQ(code.size(), 6);

    logic.state().verifyCodeController = code;
    logic.state().passwordController = kNew;
    logic.state().passwordConfirmController = kNew;
    waitFor(logic.signUp());

    const Json body = lastBody(kApi + "/base/register/check");
    // The key list is compared as a whole, so an extra or missing field fails the check.
    EXPECT_EQ(keysOf(body), (QStringList{"deviceCode", "email", "password", "shareCode", "verifyCode"}));
    // A single aesDecrypt gives kNew back only if the form enciphered the password once.
    EXPECT_EQ(decipher(body["password"]), kNew);
    EXPECT_EQ(body["shareCode"], "");
    EXPECT_TRUE(toasts().contains(QStringLiteral("Sign up success")));
    EXPECT_TRUE(analytics->names().contains(QStringLiteral("user_register")));
    // Signing up pops /signUp and leaves the sign-in page over the main screen.
    EXPECT_EQ(routes(), (QStringList{"/main", "/signIn"})); // back to the sign-in page
    EXPECT_TRUE(GlobalState::instance().isSignOut());       // not signed in by itself
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);

    // The new account must also accept a real password sign-in.
    EXPECT_TRUE(signIn(email, kNew));
}

TEST_F(AccountFormsTest, SignUpWithAWrongCodeKeepsTheForm)
{
    open({"/signIn", "/signUp"});
    SignUpLogic logic;
    logic.state().emailController = QStringLiteral("fresh@trevo.dev");
    logic.state().verifyCodeController = QStringLiteral("12345"); // five digits: never a mailed code
    logic.state().passwordController = kNew;
    logic.state().passwordConfirmController = kNew;
    waitFor(logic.signUp());
    // Exactly one toast is shown, the refusal, with no success toast beside it.
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Incorrect or expired verification code")});
    EXPECT_EQ(routes(), (QStringList{"/main", "/signIn", "/signUp"}));
    EXPECT_EQ(logic.state().passwordController(), kNew);
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

TEST_F(AccountFormsTest, ForgottenPasswordInThreeStepsThenSignIn)
{
    ASSERT_TRUE(signIn());
    // Plants a remembered account both in storage and in UserUtils' in-memory fields, so the reset
    // can be checked on both.
    LocalStorage::setString(StorageKey::account, sandbox_demo::email);
    LocalStorage::setString(StorageKey::password, EncryptUtils::aesEncrypt(sandbox_demo::password));
    UserUtils::rememberedAccount = sandbox_demo::email;
    UserUtils::rememberedPassword = EncryptUtils::aesEncrypt(sandbox_demo::password);
    open({"/signIn", "/forgetPassword"});
    ForgetPasswordLogic logic;
    ForgetPasswordState &s = logic.state();
    // Called the way the screen calls it when it opens, before the first press.
    logic.onReady();

    // No address is typed. The codes below are read from the demo account's mailbox.
    waitFor(logic.pressMainButton());
    EXPECT_EQ(s.curState(), QStringLiteral("input_code"));
    EXPECT_EQ(s.btnStr(), QStringLiteral("Confirm"));
    EXPECT_EQ(s.tip(), QStringLiteral("We emailed you a verification code. Please enter the code below."));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Send verify code success")));
    // Sending again keeps the step; only the newest code counts.
    const QString first = mailedCode(sandbox_demo::email);
    // Sends again directly: the step stays at input_code and a new code is mailed.
    waitFor(logic._sendEmail());
    EXPECT_EQ(s.curState(), QStringLiteral("input_code"));
    const QString code = mailedCode(sandbox_demo::email);
    // A different code proves a new one was issued, which leaves first stale.
    ASSERT_NE(code, first);

    s.codeController = first;
    // This press only moves the form to the password step. The stale code is not refused here.
    waitFor(logic.pressMainButton());
    s.newPwdController = kNew;
    s.confirmPwdController = kNew;
    // The stale code is refused only now, in a dialog, and the step stays.
    waitFor(logic.pressMainButton());
    // The refusal of the stale code arrives as an info dialog, not as a toast.
    EXPECT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::info);
    EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("Incorrect or expired verification code"));
    // Pressing ok closes the dialog. The form stays at the password step and the session stays
    // signed in.
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("ok"));
    EXPECT_EQ(s.curState(), QStringLiteral("input_password"));
    EXPECT_TRUE(GlobalState::instance().isSignIn());

    s.codeController = code;
    waitFor(logic.pressMainButton());
    // Only the final request carries the new password, enciphered, next to the code and the
    // address.
    const Json body = lastBody(kApi + "/base/clientUser/forgetPwd/check");
    EXPECT_EQ(keysOf(body), (QStringList{"code", "email", "password"}));
    EXPECT_EQ(decipher(body["password"]), kNew);

    // Signed out and back on the existing main screen, the remembered account forgotten.
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    // The reset also drops the pages opened above main.
    EXPECT_EQ(routes(), kMainOnly);
    // The remembered account is cleared both in storage and in the in-memory password field.
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QString());
    EXPECT_EQ(LocalStorage::getString(StorageKey::password), QString());
    EXPECT_EQ(UserUtils::rememberedPassword, QString());
    ASSERT_EQ(DialogUtils::instance().topKind(), DialogUtils::Kind::info);
    EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("Your password has been changed successfully!"));
    // The check uses endsWith, so the icon is matched whatever resource prefix its path carries.
    EXPECT_TRUE(DialogUtils::instance().topIconSource().endsWith(QStringLiteral("assets/images/icon_success.png")));
    DialogUtils::instance().press(DialogUtils::instance().topId(), QStringLiteral("ok"));
    // Pressing ok on the success dialog opens the sign-in page above main.
    EXPECT_EQ(routes(), (QStringList{"/main", "/signIn"}));

    // The old password is refused and the new one is accepted.
    EXPECT_FALSE(signIn(sandbox_demo::email, sandbox_demo::password));
    EXPECT_TRUE(signIn(sandbox_demo::email, kNew));
}

TEST_F(AccountFormsTest, ChangePasswordSignsOutAndKeepsTheRememberedAccountWorking)
{
    struct Case {
        const char *name;
        bool noRemember;
    };
    // The order of the cases matters. The first changes the demo password to kNew, and the second
    // changes it back. The second starts from kNew because its old and new passwords are swapped.
    for (const Case c : {Case{"remember on", false}, Case{"remember off", true}}) {
        SCOPED_TRACE(c.name);
        const QString oldPassword = c.noRemember ? kNew : sandbox_demo::password;
        const QString newPassword = c.noRemember ? sandbox_demo::password : kNew;
        // The flag is stored as c.noRemember. With true, the stored password must stay as
        // storedBefore; with false, it must be rewritten to the new password, enciphered once.
        LocalStorage::setBool(StorageKey::remember, c.noRemember);
        const QString storedBefore = EncryptUtils::aesEncrypt(oldPassword);
        LocalStorage::setString(StorageKey::account, sandbox_demo::email);
        LocalStorage::setString(StorageKey::password, storedBefore);
        // Signs in while storage still holds the old password enciphered.
        ASSERT_TRUE(signIn(sandbox_demo::email, oldPassword));
        open({"/account", "/changePassword"});
        ChangePasswordLogic logic;
        logic.state().oldPasswordController = oldPassword;
        logic.state().newPasswordController = newPassword;
        logic.state().confirmPasswordController = newPassword;
        waitFor(logic.modifyPwd());

        // modifyPwd sends both passwords enciphered, and nothing else.
        const Json body = lastBody(kApi + "/clientUser/modifyPwd");
        EXPECT_EQ(keysOf(body), (QStringList{"newPwd", "oldPwd"}));
        EXPECT_EQ(decipher(body["newPwd"]), newPassword);
        EXPECT_EQ(decipher(body["oldPwd"]), oldPassword);
        EXPECT_TRUE(toasts().contains(QStringLiteral("Modify success")));
        EXPECT_TRUE(GlobalState::instance().isSignOut());
        EXPECT_EQ(routes(), kMainOnly);
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
        const QString stored = LocalStorage::getString(StorageKey::password);
        if (c.noRemember)
            EXPECT_EQ(stored, storedBefore);
        else
            EXPECT_EQ(EncryptUtils::aesDecrypt(stored), newPassword);
        EXPECT_TRUE(signIn(sandbox_demo::email, newPassword));
        // Forces the signed-out state so the next case starts its own sign-in.
        GlobalState::instance().signState = SignState::signOut();
    }
}

TEST_F(AccountFormsTest, SetPasswordForABrowserAccountThenSignIn)
{
    LoginUtils::SignInArgs args;
    // A base token issued straight for the account without a password stands in for a browser
    // sign-in of type google.
    args.baseToken = server.state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    args.type = QStringLiteral("google");
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
    // Precondition: this account must not have a password yet, or initPwd would be refused.
    ASSERT_FALSE(UserUtils::hasPassword());
    open({"/account", "/setPassword"});
    SetPasswordLogic logic;
    logic.state().newPasswordController = kNew;
    logic.state().confirmPasswordController = kNew;
    waitFor(logic.setPwd());

    // The initPwd body's password must decipher to kNew in one step.
    EXPECT_EQ(decipher(lastBody(kApi + "/clientUser/initPwd")["password"]), kNew);
    EXPECT_TRUE(toasts().contains(QStringLiteral("Set success")));
    // Only /setPassword is popped, and the session stays signed in.
    EXPECT_EQ(routes(), (QStringList{"/main", "/account"}));
    EXPECT_TRUE(UserUtils::hasPassword());
    EXPECT_TRUE(GlobalState::instance().isSignIn());
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    // The fresh flag reached the stored record too, with the client's own token kept.
    UserUtils::userModule().mutableValue().reset();
    ASSERT_TRUE(UserUtils::checkUserLogin());
    EXPECT_TRUE(UserUtils::hasPassword());

    // The browser-created account now also signs in by password.
    EXPECT_TRUE(signIn(sandbox_demo::noPasswordEmail, kNew));
}

TEST_F(AccountFormsTest, SetPasswordFailureRefreshesAndStays)
{
    // The demo account already has a password, so initPwd is expected to fail.
    ASSERT_TRUE(signIn()); // the demo account has a password already
    open({"/account", "/setPassword"});
    SetPasswordLogic logic;
    logic.state().newPasswordController = kNew;
    logic.state().confirmPasswordController = kNew;
    // Clearing the recorded requests first means the getInfo count below covers only the refresh
    // after the failure.
    server.clearRecordedRequests();
    waitFor(logic.setPwd());
    EXPECT_EQ(toasts().last(), QStringLiteral("This account already has a password"));
    // One getInfo after the failure is the refresh that happens on failure.
    EXPECT_EQ(server.recordedRequests(kApi + "/clientUser/getInfo").size(), 1);
    EXPECT_EQ(routes(), (QStringList{"/main", "/account", "/setPassword"}));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
}

TEST_F(AccountFormsTest, DeleteAccountSignsOutOntoTheExistingMain)
{
    ASSERT_TRUE(signIn());
    // Keeps the main screen's logic object so it can be compared after the sign-out.
    QObject *main = Navigator::instance().logicOf(QStringLiteral("/main"));
    open({"/account", "/deleteAccount"});
    DeleteAccountLogic logic;
    // The agree box must be ticked before deleteAccount is called.
    logic.toggleAgree();
    waitFor(logic.deleteAccount());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Delete account success")));
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    EXPECT_EQ(routes(), kMainOnly);
    // Same pointer: the sign-out reused the existing main screen instead of building a new one.
    EXPECT_EQ(Navigator::instance().logicOf(QStringLiteral("/main")), main); // the same main screen
    // The deleted account can no longer sign in.
    EXPECT_FALSE(signIn());
}

TEST_F(AccountFormsTest, SignOutWritesTheRememberedAccountBack)
{
    struct Case {
        const char *name;
        bool refused; // the service answers 500 without a message
        bool noRemember;
        QString toast;
    };
    // The service's answer without a message (the stand-in's own envelope always has one).
    const QByteArray noMessage = R"({"code":"ERR_SANDBOX","msg":"","success":false,"data":null,"requestId":"r1"})";
    // The toast differs by case: "Logout Success" when accepted, "error" when the 500 carries an
    // empty msg.
    const Case cases[] = {
        {"accepted", false, false, QStringLiteral("Logout Success")},
        {"refused without a message", true, false, QStringLiteral("error")},
        {"not to be remembered", false, true, QStringLiteral("Logout Success")},
    };
    // Enciphered once and shared by every case, so storage can be compared to it exactly.
    const QString enciphered = EncryptUtils::aesEncrypt(sandbox_demo::password);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the toasts so that contains checks only this case's sign-out.
        clearToasts();
        // An earlier e-mail sign-in left the account remembered; this
        // session came from the browser.
        LocalStorage::setBool(StorageKey::remember, c.noRemember);
        LocalStorage::setString(StorageKey::account, sandbox_demo::email);
        LocalStorage::setString(StorageKey::password, enciphered);
        // With the in-memory copies emptied, what storage holds after logout shows what the
        // sign-out itself wrote there.
        UserUtils::rememberedAccount.clear();
        UserUtils::rememberedPassword.clear();
        // Starts signed out before each browser sign-in, so every case begins from the same state.
        GlobalState::instance().init(); // a new start, signed out
        LoginUtils::SignInArgs args;
        args.baseToken = server.state().sessions.issueBaseToken(sandbox_demo::uuid);
        args.type = QStringLiteral("google");
        ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
        // Set here so that the check below can see logout clear it.
        GlobalState::instance().browserSignInPending = true;
        // Only the refused case injects the 500 fault with the empty msg.
        if (c.refused) {
            SandboxFault fault;
            fault.method = "POST";
            fault.path = kApi + "/base/logout";
            fault.status = 500;
            fault.rawBody = noMessage;
            fault.rawContentType = "application/json; charset=utf-8";
            server.injectFault(fault);
        }
        open({"/account"});
        AccountLogic logic;
        waitFor(logic.logout());

        const auto requests = server.recordedRequests(kApi + "/base/logout");
        ASSERT_FALSE(requests.isEmpty());
        // The logout request goes out without an x-token header, while the body still names the
        // account.
        EXPECT_FALSE(requests.last().hasHeader("x-token"));
        const Json body = lastBody(kApi + "/base/logout");
        EXPECT_EQ(keysOf(body), (QStringList{"deviceCode", "deviceName", "email", "phoneNum", "userUuid"}));
        EXPECT_EQ(body["email"], sandbox_demo::email.toStdString());
        EXPECT_EQ(body["userUuid"], sandbox_demo::uuid.toStdString());
        EXPECT_TRUE(toasts().contains(c.toast));
        EXPECT_TRUE(GlobalState::instance().isSignOut());
        EXPECT_FALSE(GlobalState::instance().browserSignInPending());
        EXPECT_EQ(routes(), kMainOnly);
        EXPECT_FALSE(UserUtils::userModule().value().has_value());
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
        // With noRemember true, both stored values end up empty. Otherwise the account and the
        // once-enciphered password are written back.
        EXPECT_EQ(LocalStorage::getString(StorageKey::account), c.noRemember ? QString() : sandbox_demo::email);
        EXPECT_EQ(LocalStorage::getString(StorageKey::password), c.noRemember ? QString() : enciphered);
    }
    // Only the accepted sign-outs are counted, with the account's address.
    int signOuts = 0;
    // Events build up over all three cases of the loop.
    for (const auto &event : analytics->events) {
        if (event.first == QLatin1String("user_sign_out")) {
            ++signOuts;
            EXPECT_EQ(event.second.value("email"), sandbox_demo::email);
        }
    }
    // Two: the accepted case and the not-to-be-remembered case. The refused case counts no
    // sign-out.
    EXPECT_EQ(signOuts, 2);
}
