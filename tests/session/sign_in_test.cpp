/*
 * Drives sign-in through LoginUtils and the SignInLogic screen against the service fixture,
 * checking recorded request bodies, the user info file and in-memory state. A password sign-in
 * calls V2Login, exchanges the base token at V2GetToken, then loads the user through getInfo with
 * the new token in the x-token header; a base token given up front skips the first step. The
 * stored record lets GlobalState::init restore the session with no request at all. Failures and
 * bad input must leave no file, no session and no request.
 */
#include "config/path_constant.h"
#include "global/global_state.h"
#include "page/sign_in/sign_in_logic.h"
#include "sandbox_seed.h"
#include "support/service_fixture.h"
#include "tools/dialog_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "session/login_utils.h"
#include "session/user_utils.h"
#include "tools/toast_utils.h"

#include <QFile>
#include <QFileInfo>

namespace {
class SignInTest : public ServiceTest {
protected:
    // The third argument false turns off parse exceptions, so a missing or broken file gives a
    // non-object value instead of throwing.
    Json storedRecord() const
    {
        return Json::parse(FileUtils::readFile(PathConstant::userInfoFilePath()).toStdString(), nullptr, false);
    }
    // The body of the newest request recorded for this path, or null Json when none was made.
    Json lastBody(const QString &path) const
    {
        const auto requests = server.recordedRequests(path);
        return requests.isEmpty() ? Json() : Json::parse(requests.last().body.toStdString(), nullptr, false);
    }
};
// In call order: the password login, the token exchange, and the user info load.
const QString kLogin = QStringLiteral("/norvale/api/base/V2Login");
const QString kGetToken = QStringLiteral("/norvale/api/base/V2GetToken");
const QString kGetInfo = QStringLiteral("/norvale/api/clientUser/getInfo");
} // namespace

// The password goes in already encrypted and is sent unchanged; on a desktop the exchange's
// fcmToken equals its deviceCode, which must match the saved device ID file. The final token is
// the one in the getInfo header, and the record file must deny read access to group and others.
TEST_F(SignInTest, EmailSignInEstablishesAndStoresTheSession)
{
    GlobalState::instance().init();
    LoginUtils::SignInArgs args;
    args.email = QStringLiteral("demo@trevo.dev");
    args.password = EncryptUtils::aesEncrypt(QStringLiteral("Demo1234!"));
    args.type = QStringLiteral("google"); // ignored for e-mail sign-in
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));

    const Json login = lastBody(kLogin);
    EXPECT_EQ(login["username"], "demo@trevo.dev");
    EXPECT_EQ(QString::fromStdString(login["password"].get<std::string>()), *args.password);
    EXPECT_TRUE(login["deviceCode"].is_null());

    const Json exchange = lastBody(kGetToken);
    const std::string baseToken = exchange["token"].get<std::string>();
    EXPECT_EQ(exchange["flag"], "password");
    EXPECT_EQ(exchange["fcmToken"], exchange["deviceCode"]); // desktops have no push token
    EXPECT_EQ(QString::fromStdString(exchange["deviceCode"].get<std::string>()),
              FileUtils::readFile(PathConstant::norvaleIDFilePath()));

    const QString token = UserUtils::getToken();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(server.recordedRequests(kGetInfo).last().header("x-token"), token.toUtf8());

    const Json record = storedRecord();
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(QString::fromStdString(record["token"].get<std::string>()), token);
    EXPECT_EQ(record["baseToken"], baseToken);
    EXPECT_EQ(record["loginType"], "password");
    EXPECT_EQ(record["email"], "demo@trevo.dev");
    EXPECT_EQ(QFileInfo(PathConstant::userInfoFilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    EXPECT_TRUE(GlobalState::instance().isSignIn());
    EXPECT_TRUE(analytics->names().contains(QStringLiteral("user_sign_in")));
    EXPECT_EQ(analytics->events.last().second.value("email"), QStringLiteral("demo@trevo.dev"));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Sign in success")));
}

// Mimics a new start by clearing the in-memory user and remembered account and the recorded
// requests; only the files and local storage remain to restore from.
TEST_F(SignInTest, StoredSessionIsRestoredWithoutAnyRequest)
{
    ASSERT_TRUE(signIn());
    const QString token = UserUtils::getToken();
    LocalStorage::setString(StorageKey::account, QStringLiteral("demo@trevo.dev"));
    // A new start: nothing in memory, only the files.
    UserUtils::userModule().mutableValue().reset();
    UserUtils::rememberedAccount.clear();
    server.clearRecordedRequests();

    GlobalState::instance().init();
    EXPECT_TRUE(GlobalState::instance().isSignIn());
    EXPECT_EQ(UserUtils::getToken(), token);
    EXPECT_EQ(UserUtils::rememberedAccount, QStringLiteral("demo@trevo.dev"));
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}

TEST_F(SignInTest, RestoreNeedsARecordWithAToken)
{
    // An empty file, a record with an empty token, and text that is not JSON must each be rejected
    // and leave no user in memory.
    for (const QString &content : {QString(), QStringLiteral("{\"email\":\"a@b.co\",\"token\":\"\"}"),
                                  QStringLiteral("not json at all")}) {
        UserUtils::userModule().mutableValue().reset();
        FileUtils::writeFile(content, PathConstant::userInfoFilePath());
        EXPECT_FALSE(UserUtils::checkUserLogin()) << content.toStdString();
        EXPECT_FALSE(UserUtils::userModule().value().has_value());
    }
}

// The service's refusal message becomes a toast, and the flow stops before the token exchange, the
// file write and the sign-in analytics event.
TEST_F(SignInTest, WrongPasswordShowsTheServiceMessageAndStoresNothing)
{
    GlobalState::instance().init();
    EXPECT_FALSE(signIn(QStringLiteral("demo@trevo.dev"), QStringLiteral("wrong-password")));
    EXPECT_TRUE(toasts().contains(QStringLiteral("Incorrect email or password")));
    EXPECT_FALSE(QFileInfo::exists(PathConstant::userInfoFilePath()));
    EXPECT_FALSE(UserUtils::userModule().value().has_value());
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    EXPECT_TRUE(server.recordedRequests(kGetToken).isEmpty());
    EXPECT_FALSE(analytics->names().contains(QStringLiteral("user_sign_in")));
}

TEST_F(SignInTest, NothingToSignInWithMakesNoRequest)
{
    // Empty arguments, and a base token with no type, both fail before any request is made.
    EXPECT_FALSE(waitFor(LoginUtils::signIn({})));
    LoginUtils::SignInArgs onlyToken;
    onlyToken.baseToken = QStringLiteral("base");
    EXPECT_FALSE(waitFor(LoginUtils::signIn(onlyToken))); // no sign-in kind
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}

TEST_F(SignInTest, BrowserBaseTokenSkipsTheFirstStepAndKeepsItsKind)
{
    // The base token is issued on the server side, so signIn goes straight to the exchange and
    // uses the given type as both flag and stored loginType.
    const QString base = server.state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    LoginUtils::SignInArgs args;
    args.baseToken = base;
    args.type = QStringLiteral("google");
    ASSERT_TRUE(waitFor(LoginUtils::signIn(args)));
    EXPECT_TRUE(server.recordedRequests(kLogin).isEmpty());
    EXPECT_EQ(storedRecord()["loginType"], "google");
    EXPECT_EQ(lastBody(kGetToken)["flag"], "google");
}

TEST_F(SignInTest, NewTokenReachesTheFileOnlyWithTheNextUpdate)
{
    ASSERT_TRUE(signIn());
    const QString original = UserUtils::getToken();
    // refreshToken changes only the in-memory token; the file keeps the old one until
    // updateUserInfoFile writes the whole record.
    UserUtils::refreshToken(QStringLiteral("renewed"));
    EXPECT_EQ(UserUtils::getToken(), QStringLiteral("renewed"));
    EXPECT_EQ(QString::fromStdString(storedRecord()["token"].get<std::string>()), original);
    UserUtils::updateUserInfoFile();
    EXPECT_EQ(storedRecord()["token"], "renewed");
}

// After a sign-in the screen stores the account and the encrypted password; a new screen fills
// both fields and sends the stored ciphertext unchanged. With the remember key set to true,
// onReady leaves both fields empty.
TEST_F(SignInTest, ScreenRemembersTheAccountAndResendsTheStoredPassword)
{
    SignInLogic logic;
    logic.onReady();
    EXPECT_TRUE(logic.state().email().isEmpty());

    logic.state().email = QStringLiteral("demo@trevo.dev");
    logic.state().password = QStringLiteral("Demo1234!");
    waitFor(logic.signIn());
    ASSERT_TRUE(UserUtils::userModule().value().has_value());
    const QString stored = LocalStorage::getString(StorageKey::password);
    EXPECT_EQ(LocalStorage::getString(StorageKey::account), QStringLiteral("demo@trevo.dev"));
    EXPECT_EQ(EncryptUtils::aesDecrypt(stored), QStringLiteral("Demo1234!"));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0); // the loading overlay is gone

    // Next time the form is filled in, and the password goes out as stored.
    SignInLogic again;
    again.onReady();
    EXPECT_EQ(again.state().email(), QStringLiteral("demo@trevo.dev"));
    EXPECT_EQ(again.state().password(), QStringLiteral("Demo1234!"));
    waitFor(again.signIn());
    EXPECT_EQ(QString::fromStdString(lastBody(kLogin)["password"].get<std::string>()), stored);

    LocalStorage::setBool(StorageKey::remember, true);
    SignInLogic forgetful;
    forgetful.onReady();
    EXPECT_TRUE(forgetful.state().email().isEmpty());
    EXPECT_TRUE(forgetful.state().password().isEmpty());
}

TEST_F(SignInTest, VerifyStopsAtTheFirstFailure)
{
    struct Case {
        const char *email;
        const char *password;
        const char *toast;
    };
    // A null toast means verify passes silently. A leading space fails the email check; a quoted
    // local part and an IP-literal domain pass, and so does a five-letter password.
    const Case cases[] = {
        {"", "", "Email can not be empty"},
        {"not-an-email", "", "Email is invalid"},
        {" demo@trevo.dev", "x", "Email is invalid"}, // used as typed, no trimming
        {"demo@trevo.dev", "", "Password can not be empty"},
        {"\"quoted local\"@example.com", "short", nullptr}, // the password rule is not applied here
        {"user@[192.168.0.1]", "x", nullptr},
    };
    for (const auto &c : cases) {
        // Toasts are cleared per case so toasts() holds only this case's message.
        ToastUtils::instance().resetForTesting();
        SignInLogic logic;
        logic.state().email = QString::fromUtf8(c.email);
        logic.state().password = QString::fromUtf8(c.password);
        EXPECT_EQ(logic.verify(), c.toast == nullptr) << c.email;
        if (c.toast)
            EXPECT_EQ(toasts(), QStringList{QString::fromUtf8(c.toast)}) << c.email;
        else
            EXPECT_TRUE(toasts().isEmpty()) << c.email;
    }
    // Verification alone never reaches the server.
    EXPECT_TRUE(server.recordedRequests().isEmpty());
}
