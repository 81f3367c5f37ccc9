// The stand-in's mailbox: random codes per address, the newest one counts,
// and tests read it in C++ or over HTTP.

#include "sandbox_mailbox.h"
#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// The code routes and the register and reset routes sit under this prefix. The /__sandbox mailbox
// routes do not.
const QString apiPath = QStringLiteral("/norvale/api");
} // namespace

// The mailbox can be used on its own, without a server.
TEST(SandboxMailbox, CodesAreRandomPerAddressAndPurpose)
{
    SandboxMailbox mailbox;
    // Each code must be exactly six digits.
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString code = mailbox.sendCode(QStringLiteral("user%1@trevo.dev").arg(i), QStringLiteral("register"));
        EXPECT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    // Twenty sends yielding at least two distinct codes rules out a fixed code, but does not prove
    // every code is distinct.
    EXPECT_GT(seen.size(), 1); // not one fixed code

    const QString a = QStringLiteral("Someone@Trevo.dev");
    const QString first = mailbox.sendCode(a, QStringLiteral("register"));
    // A code for another purpose, sent in between, must not replace the register code.
    const QString reset = mailbox.sendCode(a, QStringLiteral("forgetPwd"));
    const QString second = mailbox.sendCode(a, QStringLiteral("register"));
    EXPECT_NE(first, second); // a resend never keeps the old code valid
    EXPECT_FALSE(mailbox.checkCode(a, QStringLiteral("register"), first));
    // Addresses are matched without regard to case, so the lower-case form checks the code sent to
    // the mixed-case address.
    EXPECT_TRUE(mailbox.checkCode(QStringLiteral("someone@trevo.dev"), QStringLiteral("register"), second));
    EXPECT_TRUE(mailbox.checkCode(a, QStringLiteral("forgetPwd"), reset));
    EXPECT_FALSE(mailbox.checkCode(QStringLiteral("other@trevo.dev"), QStringLiteral("register"), second));
    // An empty code never checks as valid.
    EXPECT_FALSE(mailbox.checkCode(a, QStringLiteral("register"), QString()));

    // mails lists every mail for an address in send order, whatever the purpose and letter case.
    const auto mails = mailbox.mails(QStringLiteral("SOMEONE@trevo.dev"));
    ASSERT_EQ(mails.size(), 3);
    EXPECT_EQ(mails[0].code, first);
    EXPECT_EQ(mails[1].purpose, QStringLiteral("forgetPwd"));
    EXPECT_EQ(mails[2].code, second);
    // lastMail is the newest mail across all addresses.
    EXPECT_EQ(mailbox.lastMail()->code, second);

    // Consuming removes only the register code. The forgetPwd code and the stored mails remain.
    mailbox.consumeCode(a, QStringLiteral("register"));
    EXPECT_FALSE(mailbox.checkCode(a, QStringLiteral("register"), second));
    EXPECT_TRUE(mailbox.checkCode(a, QStringLiteral("forgetPwd"), reset));
    EXPECT_EQ(mailbox.mails(a).size(), 3); // used codes stay readable
}

// The HTTP mailbox, the C++ accessor and the email-code route all report the same codes.
// Registration and password reset then use them.
TEST_F(SandboxTest, MailboxOverHttpAndTheCodeRoutes)
{
    const std::string email = "fresh@trevo.dev";
    // The @ is percent-encoded in the query. An address with no mail gives an empty array, not an
    // error.
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/mailbox?email=fresh%40trevo.dev")).data(), SandboxJson::array());
    // Leaving out the email parameter is refused with 400.
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/mailbox")).status, 400);

    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(http->post(apiPath + "/base/register/email/sendCode", {{"email", email}}).status, 200);
    const HttpResult box = http->get(QStringLiteral("/__sandbox/mailbox?email=fresh%40trevo.dev"));
    ASSERT_EQ(box.status, 200);
    const SandboxJson mails = box.data();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1]["email"], email);
    EXPECT_EQ(mails[1]["purpose"], "register");
    EXPECT_TRUE(mails[1]["sentAt"].is_number_integer());
    // server->mailbox returns the same two mails in the same order as the HTTP listing.
    const auto inCpp = server->mailbox(QString::fromStdString(email));
    ASSERT_EQ(inCpp.size(), 2);
    EXPECT_EQ(inCpp[1].code.toStdString(), mails[1]["code"]);
    // The email-code route returns the newest code sent.
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/emailCode")).data()["code"], mails[1]["code"]);

    // Only the newest code signs up.
    SandboxJson body = {{"deviceCode", "device-1"},
                        {"email", email},
                        {"password", EncryptUtils::aesEncrypt(QStringLiteral("Fresh1234")).toStdString()},
                        {"shareCode", ""},
                        {"verifyCode", mails[0]["code"]}};
    // The first, older code was replaced by the resend and is refused with ERR_VERIFY_CODE.
    EXPECT_EQ(http->post(apiPath + "/base/register/check", body).code(), QStringLiteral("ERR_VERIFY_CODE"));
    body["verifyCode"] = mails[1]["code"];
    EXPECT_EQ(http->post(apiPath + "/base/register/check", body).status, 200);
    EXPECT_EQ(http->post(apiPath + "/base/register/check", body).status, 400); // used up

    // Password reset codes land in the same mailbox with their purpose.
    ASSERT_EQ(http->post(apiPath + "/base/clientUser/forgetPwd/send", {{"email", email}}).status, 200);
    // The upper-case lookup finds the same mailbox, now holding three mails.
    const auto after = server->mailbox(QStringLiteral("FRESH@trevo.dev"));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.last().purpose, QStringLiteral("forgetPwd"));
    SandboxJson reset = {{"code", after.last().code.toStdString()},
                         {"email", email},
                         {"password", EncryptUtils::aesEncrypt(QStringLiteral("Reset5678")).toStdString()}};
    EXPECT_EQ(http->post(apiPath + "/base/clientUser/forgetPwd/check", reset).status, 200);
    // Signing in with the reset password proves the reset took effect.
    EXPECT_FALSE(signIn(QString::fromStdString(email), QStringLiteral("Reset5678")).isEmpty());
}
