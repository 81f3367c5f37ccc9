// Account forms and device management of the sandbox.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

#include <QSignalSpy>

namespace {
const QString apiPath = QStringLiteral("/norvale/api");

// Passwords are sent as the output of EncryptUtils::aesEncrypt, not as plain text.
std::string enc(const QString &password) { return EncryptUtils::aesEncrypt(password).toStdString(); }
} // namespace

TEST_F(SandboxTest, SignUpNeedsTheLastEmailedCode)
{
    const std::string email = "fresh@trevo.dev";
    ASSERT_EQ(http->post(apiPath + "/base/register/email/sendCode", {{"email", email}}).status, 200);
    // The server keeps the last code it emailed, together with its address and purpose, so the
    // test can read it instead of a mailbox.
    const auto code = server->lastEmailedCode();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->email.toStdString(), email);
    EXPECT_EQ(code->purpose, QStringLiteral("register"));

    SandboxJson body = {{"deviceCode", "device-1"}, {"email", email}, {"password", enc(QStringLiteral("Fresh1234"))},
                        {"shareCode", "DEMO7K"}, {"verifyCode", "000000"}};
    // A wrong verification code is refused with 400 and ERR_VERIFY_CODE, while the rest of the
    // body stays valid.
    const HttpResult wrong = http->post(apiPath + "/base/register/check", body);
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.code(), QStringLiteral("ERR_VERIFY_CODE"));

    body["verifyCode"] = code->code.toStdString();
    ASSERT_EQ(http->post(apiPath + "/base/register/check", body).status, 200);
    EXPECT_FALSE(signIn(QString::fromStdString(email), QStringLiteral("Fresh1234")).isEmpty());

    // The code is used up and the address is taken now.
    EXPECT_EQ(http->post(apiPath + "/base/register/check", body).status, 400);
    // Once the account exists, asking for another sign-up code for the same address gives
    // ERR_ACCOUNT_EXISTS.
    EXPECT_EQ(http->post(apiPath + "/base/register/email/sendCode", {{"email", email}}).code(),
              QStringLiteral("ERR_ACCOUNT_EXISTS"));
    // The invitation code credited the inviter.
    const QString demo = signIn(sandbox_demo::email, sandbox_demo::password);
    const HttpResult invite = http->get(apiPath + "/clientUser/inviteRegister/desc", token(demo));
    // The count of 3 includes the sign-up just made with the share code.
    EXPECT_EQ(invite.data()["inviteSuccessNum"], 3);
}

TEST_F(SandboxTest, ForgottenPasswordResetSignsOutOtherSessions)
{
    // The session is opened before the reset so the test can check afterwards that it was ended.
    const QString oldSession = signIn(sandbox_demo::email, sandbox_demo::password);
    ASSERT_EQ(http->post(apiPath + "/base/clientUser/forgetPwd/send", {{"email", sandbox_demo::email.toStdString()}}).status,
              200);
    // A reset request for an address with no account gives ERR_ACCOUNT_NOT_EXIST.
    const HttpResult unknown = http->post(apiPath + "/base/clientUser/forgetPwd/send", {{"email", "ghost@trevo.dev"}});
    EXPECT_EQ(unknown.code(), QStringLiteral("ERR_ACCOUNT_NOT_EXIST"));

    const auto code = server->lastEmailedCode();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->purpose, QStringLiteral("forgetPwd"));
    SandboxJson body = {{"code", "999999"}, {"email", sandbox_demo::email.toStdString()},
                        {"password", enc(QStringLiteral("Reset5678"))}};
    // An invented code is refused; only the emailed code resets the password.
    EXPECT_EQ(http->post(apiPath + "/base/clientUser/forgetPwd/check", body).status, 400);
    body["code"] = code->code.toStdString();
    ASSERT_EQ(http->post(apiPath + "/base/clientUser/forgetPwd/check", body).status, 200);

    // After the reset, the old session gives PWD_HAS_MODIFIED, the old password gives no base
    // token, and the new password signs in.
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(oldSession)).code(), QStringLiteral("PWD_HAS_MODIFIED"));
    EXPECT_TRUE(baseToken(sandbox_demo::email, sandbox_demo::password).isEmpty());
    EXPECT_FALSE(signIn(sandbox_demo::email, QStringLiteral("Reset5678")).isEmpty());
}

TEST_F(SandboxTest, ModifyPasswordChecksTheOldOne)
{
    const QString here = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-1"));
    // Two sessions on different devices: after the change, the session that made it keeps working
    // and the other one gets PWD_HAS_MODIFIED.
    const QString elsewhere = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-2"));
    const HttpResult wrong = http->post(apiPath + "/clientUser/modifyPwd",
                                        {{"newPwd", enc(QStringLiteral("Changed123"))}, {"oldPwd", enc(QStringLiteral("nope-nope"))}},
                                        token(here));
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.code(), QStringLiteral("ERR_OLD_PASSWORD"));

    ASSERT_EQ(http->post(apiPath + "/clientUser/modifyPwd",
                         {{"newPwd", enc(QStringLiteral("Changed123"))}, {"oldPwd", enc(sandbox_demo::password)}},
                         token(here))
                  .status,
              200);
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(here)).status, 200);
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(elsewhere)).code(), QStringLiteral("PWD_HAS_MODIFIED"));
    EXPECT_FALSE(signIn(sandbox_demo::email, QStringLiteral("Changed123")).isEmpty());
}

TEST_F(SandboxTest, InitPasswordOnlyForAccountWithoutPassword)
{
    // The password-less account signs in through a base token the sign-in page would issue.
    const QString base = server->state().sessions.issueBaseToken(sandbox_demo::noPasswordUuid);
    const QString session = sessionToken(base, QStringLiteral("device-1"));
    ASSERT_FALSE(session.isEmpty());
    // pwdIsNull starts true for this account and becomes false once initPwd succeeds.
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(session)).data()["pwdIsNull"], true);

    ASSERT_EQ(http->post(apiPath + "/clientUser/initPwd", {{"password", enc(QStringLiteral("First1234"))}}, token(session))
                  .status,
              200);
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(session)).data()["pwdIsNull"], false);
    const HttpResult again =
        http->post(apiPath + "/clientUser/initPwd", {{"password", enc(QStringLiteral("Second123"))}}, token(session));
    EXPECT_EQ(again.status, 400);
    EXPECT_FALSE(signIn(sandbox_demo::noPasswordEmail, QStringLiteral("First1234")).isEmpty());
}

TEST_F(SandboxTest, RemovingADeviceEndsItsSession)
{
    const QString mine = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-1"));
    const QString other = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-2"));
    qint64 otherId = 0;
    for (const auto &device : http->get(apiPath + "/device/list", token(mine)).data()) {
        if (device["code"] == "device-2")
            otherId = std::stoll(device["deviceID"].get<std::string>());
    }
    ASSERT_NE(otherId, 0);

    // The spy records deviceRemoved; its second argument is the code of the removed device.
    QSignalSpy removed(server.get(), &SandboxServer::deviceRemoved);
    // An ID that belongs to no device gives 404.
    const HttpResult unknown = http->post(apiPath + "/base/clientUser/V2Offline",
                                          {{"flag", "xtoken"}, {"token", mine.toStdString()}, {"deviceIds", {999999}}});
    EXPECT_EQ(unknown.status, 404);
    ASSERT_EQ(http->post(apiPath + "/base/clientUser/V2Offline",
                         {{"flag", "xtoken"}, {"token", mine.toStdString()}, {"deviceIds", {otherId}}})
                  .status,
              200);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toString(), QStringLiteral("device-2"));
    // The removed device's session token now gives ERR_INVALID_TOKEN, and the device no longer
    // appears in the list.
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(other)).code(), QStringLiteral("ERR_INVALID_TOKEN"));
    for (const auto &device : http->get(apiPath + "/device/list", token(mine)).data())
        EXPECT_NE(device["code"], "device-2");
}

TEST_F(SandboxTest, DestroyDataRemovesTheAccount)
{
    const QString session = signIn(sandbox_demo::teamEmail, sandbox_demo::teamPassword);
    // After destroyData, the same session gives 401 and the account's credentials yield no base
    // token.
    ASSERT_EQ(http->post(apiPath + "/clientUser/destroyData", SandboxJson::object(), token(session)).status, 200);
    EXPECT_EQ(http->get(apiPath + "/clientUser/getInfo", token(session)).status, 401);
    EXPECT_TRUE(baseToken(sandbox_demo::teamEmail, sandbox_demo::teamPassword).isEmpty());
}
