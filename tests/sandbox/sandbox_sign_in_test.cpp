// Sign-in chain and session tokens of the sandbox, over loopback HTTP.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

namespace {
const QString getInfoPath = QStringLiteral("/norvale/api/clientUser/getInfo");
const QString deviceListPath = QStringLiteral("/norvale/api/device/list");

// Collects keys in the object's iteration order. The tests compare these lists in order, so they
// rely on the parsed object keeping the order in which the server wrote the keys.
std::vector<std::string> keysOf(const SandboxJson &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}
} // namespace

TEST_F(SandboxTest, SignInChainGivesSessionTokenUserRecordAndCurrentDevice)
{
    // Login gives a base token, which is then exchanged with a device code for a session token.
    const QString base = baseToken(sandbox_demo::email, sandbox_demo::password);
    ASSERT_FALSE(base.isEmpty());
    const QString session = sessionToken(base, QStringLiteral("device-abc"));
    ASSERT_FALSE(session.isEmpty());
    // The session token is a new value, not the base token handed back.
    EXPECT_NE(session, base);

    const HttpResult info = http->get(getInfoPath, token(session));
    ASSERT_EQ(info.status, 200) << info.body.constData();
    EXPECT_TRUE(info.header("content-type").startsWith("application/json"));
    // Every answer uses this envelope, and the key order is part of what is checked.
    EXPECT_EQ(keysOf(info.json()), (std::vector<std::string>{"code", "msg", "success", "data", "requestId"}));
    EXPECT_EQ(info.code(), QStringLiteral("SUCCESS"));
    EXPECT_EQ(info.field("success"), true);
    const SandboxJson user = info.data();
    EXPECT_EQ(keysOf(user), (std::vector<std::string>{"ID", "platform", "queryPlatform", "pickUpDomain", "routerName",
                                                     "uuid", "email", "groupID", "groupName", "companyID",
                                                     "companyName", "pwdIsNull", "isToB", "token", "baseToken",
                                                     "loginType"}));
    EXPECT_EQ(user["uuid"], sandbox_demo::uuid.toStdString());
    EXPECT_EQ(user["email"], sandbox_demo::email.toStdString());
    // The demo account has a password, unlike the no-password account used in other tests.
    EXPECT_EQ(user["pwdIsNull"], false);
    EXPECT_TRUE(user["groupID"].is_number_integer());
    EXPECT_TRUE(user["companyID"].is_number_integer());

    // The device is registered under its code and marked as the caller's own.
    const HttpResult devices = http->get(deviceListPath, token(session));
    ASSERT_EQ(devices.status, 200);
    // Counts devices flagged as current; only the one just signed in may be flagged.
    int current = 0;
    for (const auto &device : devices.data()) {
        if (device["isCurrent"] == true) {
            ++current;
            EXPECT_EQ(device["code"], "device-abc");
            EXPECT_EQ(device["name"], "Test Box");
            EXPECT_EQ(device["isOnline"], true);
            EXPECT_TRUE(device["deviceID"].is_string());
        }
    }
    EXPECT_EQ(current, 1);
    EXPECT_EQ(devices.data().size(), 3u); // the two seeded devices plus this one
}

TEST_F(SandboxTest, WrongPasswordAndUnknownAccountGetTheSameRefusal)
{
    // A wrong password, an unknown account, and the no-password account given an empty password
    // all get the same 400 and message. The answer therefore does not show which part was wrong.
    for (const auto &[email, password] : {std::pair{sandbox_demo::email, QStringLiteral("Wrong1234!")},
                                          std::pair{QStringLiteral("nobody@trevo.dev"), sandbox_demo::password},
                                          std::pair{sandbox_demo::noPasswordEmail, QStringLiteral("")}}) {
        // The password is enciphered exactly as baseToken does it, so only its value decides the
        // refusal.
        SandboxJson body = {{"username", email.toStdString()},
                            {"password", EncryptUtils::aesEncrypt(password).toStdString()}};
        const HttpResult result = http->post(QStringLiteral("/norvale/api/base/V2Login"), body);
        EXPECT_EQ(result.status, 400) << email.toStdString();
        EXPECT_EQ(result.field("success"), false);
        EXPECT_EQ(result.msg(), QStringLiteral("Incorrect email or password"));
    }
    // A password sent in the clear is not accepted either.
    const HttpResult clear = http->post(QStringLiteral("/norvale/api/base/V2Login"),
                                        {{"username", sandbox_demo::email.toStdString()},
                                         {"password", sandbox_demo::password.toStdString()}});
    EXPECT_EQ(clear.status, 400);
}

TEST_F(SandboxTest, BaseTokenIsExchangedOnlyOnce)
{
    const QString base = baseToken(sandbox_demo::email, sandbox_demo::password);
    ASSERT_FALSE(sessionToken(base, QStringLiteral("device-1")).isEmpty());
    // Almost the body sessionToken sends, but reusing the base token already spent above.
    const HttpResult again = http->post(QStringLiteral("/norvale/api/base/V2GetToken"),
                                        {{"flag", "password"}, {"deviceType", "unknown"}, {"deviceName", "x"},
                                         {"deviceOs", "x"}, {"deviceCode", "device-1"},
                                         {"token", base.toStdString()}, {"fcmToken", "device-1"}});
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(again.code(), QStringLiteral("ERR_INVALID_TOKEN"));
}

TEST_F(SandboxTest, TokenCallsWithoutValidTokenAnswer401Envelope)
{
    // Every token call must refuse with the same envelope. The POST call sends an empty JSON
    // object so that a body is present.
    const std::vector<std::pair<QByteArray, QString>> calls = {
        {"GET", getInfoPath},
        {"GET", deviceListPath},
        {"GET", QStringLiteral("/norvale/api/clientUser/collections")},
        {"GET", QStringLiteral("/norvale/api/dropOffPoint/getV2?platform=official")},
        {"GET", QStringLiteral("/norvale/api/client/version/query?type=windows")},
        {"GET", QStringLiteral("/norvale/api/pickUpPoint/config?country=CN")},
        {"POST", QStringLiteral("/norvale/api/report/problem/add")},
    };
    for (const auto &[method, path] : calls) {
        // Three ways to lack a valid token: no x-token header, an empty one, or an unknown value.
        for (const SandboxHttp::Headers &headers : {SandboxHttp::Headers{}, token(QStringLiteral("")),
                                                    token(QStringLiteral("not-a-token"))}) {
            // GET sends no body, so start sets no JSON content type for it.
            const HttpResult result = http->send(method, path, method == "GET" ? "" : "{}", headers);
            EXPECT_EQ(result.status, 401) << path.toStdString();
            EXPECT_EQ(result.code(), QStringLiteral("ERR_INVALID_TOKEN")) << path.toStdString();
            EXPECT_EQ(result.field("success"), false);
            EXPECT_FALSE(result.msg().isEmpty());
        }
    }
}

TEST_F(SandboxTest, ExpiredTokenAnswersTokenExpiredAndLogoutEndsSession)
{
    const QString first = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-1"));
    const QString second = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-2"));
    // Only the first session is expired. The second, on another device, must stay valid.
    ASSERT_TRUE(server->expireToken(first));
    const HttpResult expired = http->get(getInfoPath, token(first));
    EXPECT_EQ(expired.status, 401);
    // An expired token gets its own code, distinct from the invalid-token code that follows logout
    // below.
    EXPECT_EQ(expired.code(), QStringLiteral("ERR_TOKEN_EXPIRED"));
    EXPECT_EQ(http->get(getInfoPath, token(second)).status, 200);

    // Logout names the device and account in the body and sends no token header. It ends the
    // device-2 session.
    const HttpResult logout = http->post(QStringLiteral("/norvale/api/base/logout"),
                                         {{"deviceCode", "device-2"}, {"deviceName", "Test Box"},
                                          {"email", sandbox_demo::email.toStdString()}, {"phoneNum", ""},
                                          {"userUuid", sandbox_demo::uuid.toStdString()}});
    EXPECT_EQ(logout.status, 200);
    EXPECT_EQ(http->get(getInfoPath, token(second)).code(), QStringLiteral("ERR_INVALID_TOKEN"));
}

TEST_F(SandboxTest, SigningInAgainOnTheSameDeviceReplacesItsSession)
{
    const QString first = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-1"));
    const QString second = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-1"));
    // A second sign-in on device-1 makes the first token invalid.
    EXPECT_EQ(http->get(getInfoPath, token(first)).status, 401);
    EXPECT_EQ(http->get(getInfoPath, token(second)).status, 200);
    // The list still holds three entries, so the device was reused rather than added again.
    EXPECT_EQ(http->get(deviceListPath, token(second)).data().size(), 3u);
}
