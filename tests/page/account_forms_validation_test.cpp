// The checks of the account forms: first failure wins, one message per
// attempt (two for the set-password form's empty field), nothing sent.

#include "account_forms_fixture.h"

#include "page/change_password/change_password_logic.h"
#include "page/delete_account/delete_account_logic.h"
#include "page/forget_password/forget_password_logic.h"
#include "page/set_password/set_password_logic.h"
#include "page/sign_up/sign_up_logic.h"
#include "sandbox_seed.h"
#include "tools/local_storage/local_storage.h"
#include "tools/utils.h"
#include "tools/validation.h"

namespace {
// Tests the checks of the sign-up, change-password, set-password, delete-account and
// forgotten-password forms, and the shared password pattern. Each case writes the form state
// directly, awaits the logic's task with waitFor and compares the toasts collected by the
// AccountFormsTest fixture. Table tests clear the toasts before each row, so only that row's
// messages are compared. A closing check on server.recordedRequests shows that a failed check
// stops before any request. kOk is a password every form accepts and kEmail an address sign-up
// accepts, so each row can vary one field at a time.
const QString kOk = QStringLiteral("Fresh1234");
const QString kEmail = QStringLiteral("fresh@trevo.dev");
} // namespace

// Validation::isPasswordPattern is tested on its own, and the streamed text labels a failing row.
// The rows fix the rule: at least eight characters, no maximum, only ASCII letters, digits and the
// listed signs, no blank, and no trailing line feed.
TEST(PasswordRule, PatternAndRememberedPassword)
{
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefgh"), true},         // no class of characters is required
        {QStringLiteral("12345678"), true},
        {QStringLiteral("abcdefg"), false},         // seven are too few
        {QStringLiteral("Ab1!@#$%^&*()"), true},
        {QStringLiteral("ab:;[]\\cd"), true},       // inside the range ")" to "_"
        {QStringLiteral("abcdefg~"), false},        // "~" is outside every listed sign
        {QStringLiteral("abc defgh"), false},       // a blank
        {QStringLiteral("abcdefgh\u00E9"), false},  // a non-ASCII letter
        {QStringLiteral("abcdefgh\n"), false},      // "$" alone would accept a final line feed
        {QString(), false},
        {QString(200, QLatin1Char('x')), true},     // no maximum
    };
    for (const Case &c : cases)
        EXPECT_EQ(Validation::isPasswordPattern(c.text), c.valid) << c.text.toStdString();
}

// Utils::isCorrectPsw accepts a text that meets the pattern or equals the password stored under
// StorageKey::password. Trace: "short" fails before anything is stored and passes once it is
// stored. The empty text passes only while nothing is stored. kOk passes throughout because it
// meets the pattern.
TEST_F(AccountFormsTest, CorrectPasswordAlsoAcceptsTheRememberedOne)
{
    EXPECT_TRUE(Utils::isCorrectPsw(QString())); // nothing stored: "" equals it
    EXPECT_FALSE(Utils::isCorrectPsw(QStringLiteral("short")));
    // Storing "short" makes the remembered value non-empty, which is why the empty text is
    // rejected after it.
    LocalStorage::setString(StorageKey::password, QStringLiteral("short"));
    EXPECT_TRUE(Utils::isCorrectPsw(QStringLiteral("short")));
    EXPECT_FALSE(Utils::isCorrectPsw(QString()));
    EXPECT_TRUE(Utils::isCorrectPsw(kOk));
}

// Each row is built so that the earliest failing check is the one expected. The order is email
// empty, email format, code, password empty, password pattern, confirmation empty, then match. The
// "short" row with an empty confirmation shows that the pattern check runs before the confirmation
// check.
TEST_F(AccountFormsTest, SignUpChecksInOrderAndSendsNothing)
{
    struct Case {
        QString email, code, password, confirm;
        QString message;
    };
    const Case cases[] = {
        {{}, {}, {}, {}, QStringLiteral("Email can not be empty")},
        {QStringLiteral("fresh@trevo"), QStringLiteral("1"), kOk, kOk, QStringLiteral("Email is invalid")},
        {kEmail, {}, kOk, kOk, QStringLiteral("Verification Code can not be empty")},
        {kEmail, QStringLiteral("1"), {}, kOk, QStringLiteral("Password can not be empty")},
        {kEmail, QStringLiteral("1"), QStringLiteral("short"), {}, QStringLiteral("Passwords must be at least 8 characters.")},
        {kEmail, QStringLiteral("1"), QStringLiteral("with blank"), kOk, QStringLiteral("Passwords must be at least 8 characters.")},
        {kEmail, QStringLiteral("1"), kOk, {}, QStringLiteral("Confirm password can not be empty")},
        {kEmail, QStringLiteral("1"), kOk, QStringLiteral("Fresh12345"), QStringLiteral("Passwords do not match.")},
    };
    // One SignUpLogic is reused across rows, and all four fields are overwritten each time, so no
    // value carries over from the previous row.
    SignUpLogic logic;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        clearToasts();
        logic.state().emailController = c.email;
        logic.state().verifyCodeController = c.code;
        logic.state().passwordController = c.password;
        logic.state().passwordConfirmController = c.confirm;
        waitFor(logic.signUp());
        // Comparing with a one-element list asserts both the text and that exactly one message was
        // shown.
        EXPECT_EQ(toasts(), QStringList{c.message});
    }
    // Checked once after all rows: none of the failed attempts reached the server.
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}

// sendCode has its own table. Each bad address must toast once. ManualTickers counts the tickers
// the logic creates through the factory given to its constructor, so made staying at zero shows no
// countdown began.
TEST_F(AccountFormsTest, SendCodeWithABadAddressSendsNothingAndStartsNoCountdown)
{
    ManualTickers tickers;
    SignUpLogic logic(nullptr, tickers.factory());
    for (const auto &[email, message] : {std::pair{QString(), QStringLiteral("Email can not be empty")},
                                         std::pair{QStringLiteral("a@b"), QStringLiteral("Email is invalid")}}) {
        clearToasts();
        logic.state().emailController = email;
        waitFor(logic.sendCode());
        EXPECT_EQ(toasts(), QStringList{message});
    }
    EXPECT_EQ(tickers.made, 0);
    // isCountdown is checked as well as the ticker count, so neither a created ticker nor a set
    // countdown flag goes unnoticed.
    EXPECT_FALSE(logic.state().isCountdown());
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}

// The change-password checks run in this order: current password empty, new empty, new pattern,
// confirmation empty, match. The current password "x" would fail the pattern but passes the form,
// which the second half confirms against the server.
TEST_F(AccountFormsTest, ChangePasswordChecksInOrder)
{
    struct Case {
        QString oldPassword, newPassword, confirm;
        QString message;
    };
    const Case cases[] = {
        {{}, kOk, kOk, QStringLiteral("Current password can not be empty")},
        {QStringLiteral("x"), {}, kOk, QStringLiteral("New password can not be empty")},
        {QStringLiteral("x"), QStringLiteral("short"), kOk, QStringLiteral("Passwords must be at least 8 characters.")},
        {QStringLiteral("x"), kOk, {}, QStringLiteral("Confirm password can not be empty")},
        {QStringLiteral("x"), kOk, QStringLiteral("Other1234"), QStringLiteral("Passwords do not match.")},
    };
    ChangePasswordLogic logic;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        clearToasts();
        logic.state().oldPasswordController = c.oldPassword;
        logic.state().newPasswordController = c.newPassword;
        logic.state().confirmPasswordController = c.confirm;
        waitFor(logic.modifyPwd());
        EXPECT_EQ(toasts(), QStringList{c.message});
    }
    EXPECT_TRUE(server.recordedRequests().isEmpty());

    // The current password is not held to the rule: the service judges it.
    ASSERT_TRUE(signIn());
    clearToasts();
    // Only the current password and the confirmation are written. The new password keeps kOk from
    // the table's last row, so every local check passes and the request goes out.
    logic.state().oldPasswordController = QStringLiteral("x");
    logic.state().confirmPasswordController = kOk;
    waitFor(logic.modifyPwd());
    // The server's rejection of "x" arrives as this toast. The single recorded request and the
    // unchanged sign-in show that a wrong current password is not retried and does not sign the
    // user out.
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Current password is incorrect")});
    EXPECT_EQ(server.recordedRequests(kApi + "/clientUser/modifyPwd").size(), 1);
    EXPECT_TRUE(GlobalState::instance().isSignIn());
}

// An empty new password is toasted and the remaining checks still run, so three rows expect two
// messages. The second message depends on the stored password and the confirmation. With nothing
// stored and both fields empty, the confirmation check fails. With a value stored, the empty text
// fails the password rule. With a confirmation typed, the match fails.
TEST_F(AccountFormsTest, SetPasswordReportsAnEmptyFieldAndGoesOn)
{
    struct Case {
        const char *name;
        QString stored, newPassword, confirm;
        QStringList messages;
    };
    const QString empty = QStringLiteral("New password can not be empty");
    const Case cases[] = {
        {"both empty, nothing stored", {}, {}, {}, {empty, QStringLiteral("Confirm password can not be empty")}},
        {"both empty, a password stored", QStringLiteral("c2VjcmV0"), {}, {},
         {empty, QStringLiteral("Passwords must be at least 8 characters.")}},
        {"empty new, confirmation typed", {}, {}, kOk, {empty, QStringLiteral("Passwords do not match.")}},
        {"too short", {}, QStringLiteral("short"), QStringLiteral("short"), {QStringLiteral("Passwords must be at least 8 characters.")}},
        {"no confirmation", {}, kOk, {}, {QStringLiteral("Confirm password can not be empty")}},
        {"different", {}, kOk, QStringLiteral("Other1234"), {QStringLiteral("Passwords do not match.")}},
    };
    SetPasswordLogic logic;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearToasts();
        // The stored value is set on every row, empty or not, because it decides which message
        // follows the empty-field one.
        LocalStorage::setString(StorageKey::password, c.stored);
        logic.state().newPasswordController = c.newPassword;
        logic.state().confirmPasswordController = c.confirm;
        waitFor(logic.setPwd());
        // The toasts are compared as an ordered list, so the empty-field message must come first.
        EXPECT_EQ(toasts(), c.messages);
    }
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}

TEST_F(AccountFormsTest, DeleteWithoutAgreementSendsNothing)
{
    ASSERT_TRUE(signIn());
    // The requests made by signIn are cleared so that the empty-recording check covers only the
    // delete attempt, which without the agreement toasts and keeps the user signed in.
    server.clearRecordedRequests();
    clearToasts();
    DeleteAccountLogic logic;
    waitFor(logic.deleteAccount());
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Please select Agree before SignIn")});
    EXPECT_TRUE(server.recordedRequests().isEmpty());
    EXPECT_TRUE(GlobalState::instance().isSignIn());
}

// Walks the forgotten-password state through its steps by setting curState directly and reading
// confirmBtnEnable, which follows the fields of the current step.
TEST_F(AccountFormsTest, ForgottenPasswordButtonFollowsEachStep)
{
    // The account stored here is what onReady copies into the email field.
    LocalStorage::setString(StorageKey::account, sandbox_demo::email);
    ForgetPasswordLogic logic;
    ForgetPasswordState &s = logic.state();
    EXPECT_EQ(s.curState(), QStringLiteral("input_email"));
    EXPECT_EQ(s.tip(), QStringLiteral("Enter your email below to reset your password."));
    logic.onReady();
    EXPECT_EQ(s.emailController(), sandbox_demo::email);
    EXPECT_TRUE(s.confirmBtnEnable()); // the remembered address is valid
    s.emailController = QStringLiteral("demo@");
    EXPECT_FALSE(s.confirmBtnEnable());
    // With the button disabled, pressMainButton sends nothing, as the empty recording shows.
    waitFor(logic.pressMainButton()); // disabled: nothing happens
    EXPECT_TRUE(server.recordedRequests().isEmpty());

    // The code step: a code is all it needs, and nothing is sent for it.
    s.curState = QStringLiteral("input_code");
    s.codeController = QStringLiteral("1");
    EXPECT_TRUE(s.confirmBtnEnable());
    s.codeController = QString();
    EXPECT_FALSE(s.confirmBtnEnable());
    s.codeController = QStringLiteral("12");
    // Pressing with a code only advances to the password step. Nothing has been typed there yet,
    // so the button turns off.
    waitFor(logic.pressMainButton());
    EXPECT_EQ(s.curState(), QStringLiteral("input_password"));
    EXPECT_FALSE(s.confirmBtnEnable());
    EXPECT_TRUE(server.recordedRequests().isEmpty());

    // The password step shows its first failure in red while typing.
    struct Case {
        QString newPassword, confirm, error;
    };
    const Case cases[] = {
        {{}, kOk, QStringLiteral("Password can not be empty")},
        {QStringLiteral("short"), kOk, QStringLiteral("Passwords must be at least 8 characters.")},
        {kOk, {}, QStringLiteral("Confirm password can not be empty")},
        {kOk, QStringLiteral("Other1234"), QStringLiteral("Passwords do not match.")},
        {kOk, kOk, QString()},
    };
    // errorMsg shows the first failing check while typing, and the button is enabled exactly when
    // that text is empty; the last row clears it.
    for (const Case &c : cases) {
        s.newPwdController = c.newPassword;
        s.confirmPwdController = c.confirm;
        EXPECT_EQ(s.errorMsg(), c.error);
        EXPECT_EQ(s.confirmBtnEnable(), c.error.isEmpty());
    }
    // This step reports errors through errorMsg only, so no toast may appear.
    EXPECT_TRUE(toasts().isEmpty());
}
