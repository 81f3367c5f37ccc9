// The account forms driven through their screens against the stand-in:
// sign-up with the mailed code, the three steps of a password reset, change
// and set password, and account deletion.

#include "internationalization/message.h"
#include "screens_fixture.h"
#include "session/login_utils.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/toast_utils.h"

#include "sandbox_router.h"
#include "sandbox_seed.h"

namespace {
class AccountScreensTest : public ScreensTest {
protected:
    // Goes straight to a route through the navigator instead of the screens' own buttons, then
    // requires the given view to show.
    void openRoute(const QString &route, const QString &view)
    {
        Navigator::instance().open(route);
        ASSERT_TRUE(showing(view));
    }
    // Takes the code from the newest mail to the address, or an empty string when none has come
    // yet; the waits below treat empty as not yet.
    QString mailedCode(const QString &email) const
    {
        const auto mails = server.mailbox(email);
        return mails.isEmpty() ? QString() : mails.last().code;
    }
    qsizetype requestsTo(const QString &path) const { return server.recordedRequests(path).size(); }
    // Taps a button again after its guard against repeated taps has passed.
    void tapAgain(const QString &objectName)
    {
        // Waiting 1100 ms lets more than a second pass since the last tap before this one.
        drainEvents(1100);
        click(objectName);
    }
    bool toasted(const QString &key)
    {
        // Compares with the translated text of a message key, so the check holds in any locale; it
        // gives up after eight seconds.
        return spinUntil([&] { return toasts().contains(Messages::tr(key)); }, 8000);
    }
};
} // namespace

TEST_F(AccountScreensTest, SignUpWithTheMailedCodeAndTheCountdown)
{
    openRoot();
    openRoute(QStringLiteral("/signIn"), QStringLiteral("signInView"));
    click(QStringLiteral("signInNoAccount"));
    ASSERT_TRUE(showing(QStringLiteral("signUpView")));
    const QString email = QStringLiteral("new.user@example.com");
    type(QStringLiteral("signUpEmailField"), email);
    click(QStringLiteral("signUpSendCode"));
    ASSERT_TRUE(spinUntil([&] { return !mailedCode(email).isEmpty(); }, 8000));
    // The button counts down and cannot be pressed meanwhile.
    QQuickItem *send = item(QStringLiteral("signUpSendCode"));
    // The label ends in s while it counts down seconds, and enabledLook stays false for that time.
    EXPECT_TRUE(spinUntil([&] { return send->property("text").toString().endsWith(QLatin1Char('s')); }, 3000));
    EXPECT_FALSE(send->property("enabledLook").toBool());
    type(QStringLiteral("signUpCodeField"), mailedCode(email));
    type(QStringLiteral("signUpPasswordField"), QStringLiteral("Welcome123"));
    type(QStringLiteral("signUpConfirmField"), QStringLiteral("Welcome123"));
    // Echo mode 2 is Qt's password mode, so the typed password is masked.
    EXPECT_EQ(item(QStringLiteral("signUpPasswordField"))->property("echoMode").toInt(), 2);
    screenshot(QStringLiteral("sign_up"));
    // The submit is tapped only after the one-second wait, like every submit button in these
    // tests.
    tapAgain(QStringLiteral("signUpButton"));
    // Back on the sign-in screen, where the new account can sign in.
    EXPECT_TRUE(toasted(QStringLiteral("signUpSuccess")));
    // The route list has to become /main with /signIn on top, with no sign-up screen left behind.
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/signIn")}));
    EXPECT_TRUE(signIn(email, QStringLiteral("Welcome123")));
}

TEST_F(AccountScreensTest, SignUpMirrorsUnderArabic)
{
    // The locale is set before openRoot, so the screens are built right-to-left from the start.
    Messages::setLocaleName(QStringLiteral("ar"));
    openRoot();
    openRoute(QStringLiteral("/signUp"), QStringLiteral("signUpView"));
    QQuickItem *send = item(QStringLiteral("signUpSendCode"));
    // The send button has to start in the left half of the window, which shows the layout is
    // mirrored.
    EXPECT_LT(send->mapToScene(QPointF()).x(), m_window->width() / 2);
    screenshot(QStringLiteral("sign_up_ar"));
}

TEST_F(AccountScreensTest, ForgottenPasswordInThreeSteps)
{
    openRoot();
    openRoute(QStringLiteral("/forgetPassword"), QStringLiteral("forgetPasswordView"));
    // The seeded demo account, so the reset is for a user that exists.
    const QString email = sandbox_demo::email;
    retype(QStringLiteral("forgetPasswordEmailField"), email);
    screenshot(QStringLiteral("forget_password_email"));
    click(QStringLiteral("forgetPasswordButton"));
    // Step one ends when the code step takes the place of the email step.
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("forgetPasswordCode"))->isVisible(); }, 8000));
    EXPECT_FALSE(item(QStringLiteral("forgetPasswordEmail"))->isVisible());
    // No code yet: the button is off.
    EXPECT_FALSE(item(QStringLiteral("forgetPasswordButton"))->property("enabledLook").toBool());
    // The code comes from the mail that step one sent.
    type(QStringLiteral("forgetPasswordCodeField"), mailedCode(email));
    EXPECT_TRUE(item(QStringLiteral("forgetPasswordButton"))->property("enabledLook").toBool());
    screenshot(QStringLiteral("forget_password_code"));
    tapAgain(QStringLiteral("forgetPasswordButton"));
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("forgetPasswordNew"))->isVisible(); }, 8000));
    type(QStringLiteral("forgetPasswordNewField"), QStringLiteral("Another123"));
    // A confirmation that differs shows the error at once, before any tap.
    type(QStringLiteral("forgetPasswordConfirmField"), QStringLiteral("Different123"));
    EXPECT_TRUE(item(QStringLiteral("forgetPasswordError"))->isVisible());
    screenshot(QStringLiteral("forget_password_mismatch"));
    // Making the confirmation match hides the error again.
    retype(QStringLiteral("forgetPasswordConfirmField"), QStringLiteral("Another123"));
    EXPECT_FALSE(item(QStringLiteral("forgetPasswordError"))->isVisible());
    tapAgain(QStringLiteral("forgetPasswordButton"));
    // The success message; its button leads to the sign-in over the main screen.
    ASSERT_TRUE(spinUntil([&] { return item(QStringLiteral("infoDialogOk")) && item(QStringLiteral("infoDialogOk"))->isVisible(); }, 8000));
    screenshot(QStringLiteral("forget_password_success"));
    click(QStringLiteral("infoDialogOk"));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/signIn")}));
    EXPECT_TRUE(signIn(email, QStringLiteral("Another123")));
}

TEST_F(AccountScreensTest, ChangePasswordSignsOutToASingleMain)
{
    // Signs in the seeded demo account, whose current password goes into the old-password field
    // below.
    ASSERT_TRUE(signIn());
    openRoot();
    openRoute(QStringLiteral("/account"), QStringLiteral("accountView"));
    click(QStringLiteral("accountChangePassword"));
    ASSERT_TRUE(showing(QStringLiteral("changePasswordView")));
    type(QStringLiteral("changePasswordOldField"), QStringLiteral("Demo1234!"));
    type(QStringLiteral("changePasswordNewField"), QStringLiteral("Changed123"));
    type(QStringLiteral("changePasswordConfirmField"), QStringLiteral("Changed123"));
    screenshot(QStringLiteral("change_password"));
    tapAgain(QStringLiteral("changePasswordButton"));
    // A password change signs the session out; ten seconds are allowed for the request and the
    // sign-out.
    EXPECT_TRUE(spinUntil([] { return GlobalState::instance().isSignOut(); }, 10000));
    // Only one /main is left, with no sign-in screen or second main above it.
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main")}));
    EXPECT_TRUE(signIn(sandbox_demo::email, QStringLiteral("Changed123")));
}

TEST_F(AccountScreensTest, SetPasswordTurnsTheAccountRowIntoChangePassword)
{
    LoginUtils::SignInArgs args;
    args.baseToken = server.state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    args.type = QStringLiteral("google");
    // The test stops here if that sign-in does not finish.
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
    openRoot();
    openRoute(QStringLiteral("/account"), QStringLiteral("accountView"));
    click(QStringLiteral("accountSetPassword"));
    ASSERT_TRUE(showing(QStringLiteral("setPasswordView")));
    type(QStringLiteral("setPasswordNewField"), QStringLiteral("FirstOne123"));
    type(QStringLiteral("setPasswordConfirmField"), QStringLiteral("FirstOne123"));
    screenshot(QStringLiteral("set_password"));
    tapAgain(QStringLiteral("setPasswordButton"));
    // Setting the password goes back to the account page over main.
    ASSERT_TRUE(waitForRoutes({QStringLiteral("/main"), QStringLiteral("/account")}));
    // Once the account has a password, the change-password row shows and the set-password row is
    // hidden.
    EXPECT_TRUE(spinUntil([&] { return item(QStringLiteral("accountChangePassword"))->isVisible(); }, 5000));
    EXPECT_FALSE(item(QStringLiteral("accountSetPassword"))->isVisible());
}

TEST_F(AccountScreensTest, DeletingNeedsTheTick)
{
    ASSERT_TRUE(signIn());
    openRoot();
    openRoute(QStringLiteral("/account"), QStringLiteral("accountView"));
    click(QStringLiteral("accountDelete"));
    ASSERT_TRUE(showing(QStringLiteral("deleteAccountView")));
    screenshot(QStringLiteral("delete_account"));
    // The deletion endpoint's path, used to count the calls made to it.
    const QString destroyPath = sandbox_path::baseClientUserApi + QStringLiteral("/destroyData");
    // Without the agreement ticked, the button only shows a toast and sends no request.
    click(QStringLiteral("deleteAccountButton"));
    EXPECT_TRUE(toasted(QStringLiteral("clickAgree")));
    EXPECT_EQ(requestsTo(destroyPath), 0);

    // With the box ticked and the tap guard waited out, the second tap has to send exactly one
    // deletion request.
    click(QStringLiteral("deleteAccountAgree"));
    tapAgain(QStringLiteral("deleteAccountButton"));
    EXPECT_TRUE(spinUntil([&] { return requestsTo(destroyPath) == 1; }, 8000));
    // Deleting the account ends in sign-out and a lone /main.
    EXPECT_TRUE(spinUntil([] { return GlobalState::instance().isSignOut(); }, 8000));
    EXPECT_TRUE(waitForRoutes({QStringLiteral("/main")}));
}
