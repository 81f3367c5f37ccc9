// The stand-in's push channel: the handshake checks, the test controls and the
// forced sign-out of a device removed through the device list.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

namespace {
// The device-list and offline routes below sit under this prefix.
const QString apiPath = QStringLiteral("/norvale/api");

// A raw websocket client playing one device.
struct RawDevice {
    // Each device owns its own socket. Its handlers capture this, so a RawDevice is used only
    // where it was built.
    QWebSocket socket;
    // Text frames received, in arrival order.
    QStringList texts;
    QList<QByteArray> binaries;
    // Set once the socket disconnects. open also uses it to stop waiting when a handshake is
    // refused.
    bool ended = false;

    RawDevice()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &t) { texts << t; });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray &b) { binaries << b; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { ended = true; });
    }
    // True when the channel opened; false when it was refused or never came up.
    bool open(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers)
    {
        // fromEncoded keeps percent escapes exactly as written, which the percent-decoding test
        // needs.
        QNetworkRequest request(QUrl::fromEncoded(url.toUtf8()));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        socket.open(request);
        // Waits up to 5 s. A refused handshake disconnects and ends the wait early.
        spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || ended; }, 5000);
        return socket.state() == QAbstractSocket::ConnectedState;
    }
};

// Adds push helpers. The device URL is built from the seeded demo account's email, company ID and
// group ID.
class SandboxPushTest : public SandboxTest {
protected:
    SandboxPushChannel &push() { return server->pushChannel(); }
    // Joins the four parts with underscores. For example, "a@b", 3, 7 and "dev" give
    // "a@b_3_7_dev".
    QString userIds(const QString &email, qint64 companyId, qint64 groupId, const QString &device) const
    {
        return QStringLiteral("%1_%2_%3_%4").arg(email).arg(companyId).arg(groupId).arg(device);
    }
    QString demoUrl(const QString &device) const
    {
        const SandboxAccount *demo = server->state().store.accountByEmail(sandbox_demo::email);
        return server->webSocketUrl() + QStringLiteral("?userIds=") +
               userIds(demo->email, demo->companyID, demo->groupID, device);
    }
    // Both handshake headers, using the demo user's uuid by default.
    static QList<QPair<QByteArray, QByteArray>> headers(const QString &token, const QString &uuid = sandbox_demo::uuid)
    {
        return {{"x-token", token.toUtf8()}, {"x-user-id", uuid.toUtf8()}};
    }
    // Finds the device with the given code in the device list and parses its deviceID, which
    // arrives as a string. It returns 0 when no device matches.
    qint64 deviceNumber(const QString &token, const QString &code)
    {
        for (const auto &device : http->get(apiPath + "/device/list", ::token(token)).data()) {
            if (device["code"] == code.toStdString())
                return std::stoll(device["deviceID"].get<std::string>());
        }
        return 0;
    }
    // Counts received texts that contain "code":5010, the sign-out message this file checks for.
    int signOutsIn(const RawDevice &device) const
    {
        return int(std::count_if(device.texts.begin(), device.texts.end(),
                                 [](const QString &t) { return t.contains(QStringLiteral("\"code\":5010")); }));
    }
};
} // namespace

// The push channel listens on loopback on its own port, apart from the HTTP port. The
// /__sandbox/push route reports the same URL.
TEST_F(SandboxPushTest, ListensOnLoopbackAtItsOwnAddress)
{
    EXPECT_TRUE(server->webSocketUrl().startsWith(QStringLiteral("ws://127.0.0.1:")));
    EXPECT_TRUE(server->webSocketUrl().endsWith(QStringLiteral("/websocket/ws")));
    EXPECT_NE(push().port(), server->port());
    const HttpResult info = http->get(QStringLiteral("/__sandbox/push"));
    EXPECT_EQ(sjson::toQString(info.data()["url"]), server->webSocketUrl());
}

// Only the valid case upgrades with 101. Token faults answer 401 and user-id faults 403. A userIds
// value naming a different device or email, having three parts or missing entirely answers 400. A
// wrong path answers 404.
TEST_F(SandboxPushTest, HandshakeChecksTheAddressAndBothHeaders)
{
    const QString token = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-a"));
    // The team account's token is expired on purpose for the "expired token" case.
    const QString expired = signIn(sandbox_demo::teamEmail, sandbox_demo::teamPassword, QStringLiteral("device-t"));
    ASSERT_TRUE(server->expireToken(expired));
    const QString base = server->webSocketUrl();
    struct Case {
        const char *name;
        QString url;
        QList<QPair<QByteArray, QByteArray>> headers;
        int status;
    };
    const QList<Case> cases = {
        {"valid", demoUrl(QStringLiteral("device-a")), headers(token), 101},
        {"no token", demoUrl(QStringLiteral("device-a")), {{"x-user-id", sandbox_demo::uuid.toUtf8()}}, 401},
        {"unknown token", demoUrl(QStringLiteral("device-a")), headers(QStringLiteral("nope")), 401},
        {"expired token", demoUrl(QStringLiteral("device-t")), headers(expired, sandbox_demo::teamUuid), 401},
        {"other user id", demoUrl(QStringLiteral("device-a")), headers(token, sandbox_demo::teamUuid), 403},
        {"no user id", demoUrl(QStringLiteral("device-a")), {{"x-token", token.toUtf8()}}, 403},
        {"other device", demoUrl(QStringLiteral("device-b")), headers(token), 400},
        {"other e-mail", base + "?userIds=" + userIds("team@acme.example", 3, 7, "device-a"), headers(token), 400},
        {"three parts", base + "?userIds=demo@trevo.dev_3_device-a", headers(token), 400},
        {"no userIds", base, headers(token), 400},
        {"other path", demoUrl(QStringLiteral("device-a")).replace("/websocket/ws", "/ws"), headers(token), 404},
    };
    // Each case uses a fresh device, which is destroyed at the end of its iteration. So at most
    // one channel is expected open at each check.
    for (const Case &c : cases) {
        RawDevice device;
        const bool opened = device.open(c.url, c.headers);
        ASSERT_FALSE(push().handshakes().isEmpty()) << c.name;
        EXPECT_EQ(push().handshakes().last().status, c.status) << c.name;
        EXPECT_EQ(opened, c.status == 101) << c.name;
        EXPECT_EQ(push().channels().size(), opened ? 1 : 0) << c.name;
    }
    // The first handshake recorded is the valid case, parsed into the user's uuid and the device
    // code.
    EXPECT_EQ(push().handshakes()[0].userUuid, sandbox_demo::uuid);
    EXPECT_EQ(push().handshakes()[0].deviceCode, QStringLiteral("device-a"));
}

// The handshake accepts an email holding underscores, so the email part is not cut at its first
// underscore. %2B in the address is decoded to +.
TEST_F(SandboxPushTest, AddressPartsArePercentDecodedAndTheEmailMayHoldUnderscores)
{
    // The standard account is given an email with both an underscore and a plus sign.
    SandboxAccount account = SandboxAccount::standard(QStringLiteral("uuid-odd"), QStringLiteral("first_last+tag@trevo.dev"),
                                                      QStringLiteral("ODD1"));
    account.password = QStringLiteral("Odd12345!");
    server->state().store.addAccount(account);
    const QString token = signIn(account.email, account.password, QStringLiteral("dev-1"));
    ASSERT_FALSE(token.isEmpty());
    RawDevice device;
    const QString url = server->webSocketUrl() + QStringLiteral("?userIds=first_last%2Btag@trevo.dev_1_1_dev-1");
    EXPECT_TRUE(device.open(url, headers(token, QStringLiteral("uuid-odd"))));
    EXPECT_EQ(push().handshakes().last().userIds(), QStringLiteral("first_last+tag@trevo.dev_1_1_dev-1"));
}

TEST_F(SandboxPushTest, ControlsPushDropRefuseAndRecord)
{
    const QString tokenA = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-a"));
    const QString tokenT = signIn(sandbox_demo::teamEmail, sandbox_demo::teamPassword, QStringLiteral("device-t"));
    const SandboxAccount *team = server->state().store.accountByEmail(sandbox_demo::teamEmail);
    const QString teamUrl = server->webSocketUrl() + "?userIds=" +
                            userIds(team->email, team->companyID, team->groupID, QStringLiteral("device-t"));
    RawDevice a, t;
    ASSERT_TRUE(a.open(demoUrl(QStringLiteral("device-a")), headers(tokenA)));
    ASSERT_TRUE(t.open(teamUrl, headers(tokenT, sandbox_demo::teamUuid)));

    // Aimed at one device, or at all.
    EXPECT_EQ(push().pushText(QStringLiteral("for a"), sandbox_demo::uuid, QStringLiteral("device-a")), 1);
    // With no target, the binary frame reaches both open channels.
    EXPECT_EQ(push().pushBinary(QByteArray("\x01\x02", 2)), 2);
    ASSERT_TRUE(spinUntil([&] { return a.texts.size() == 1 && a.binaries.size() == 1 && t.binaries.size() == 1; }, 5000));
    EXPECT_EQ(a.texts, QStringList{QStringLiteral("for a")});
    EXPECT_TRUE(t.texts.isEmpty());

    // The same over HTTP, and what the clients sent.
    const HttpResult sent = http->post(QStringLiteral("/__sandbox/push/send"),
                                       {{"text", "hello"}, {"userUuid", sandbox_demo::teamUuid.toStdString()}});
    EXPECT_EQ(sent.data()["delivered"], 1);
    ASSERT_TRUE(spinUntil([&] { return t.texts.size() == 1; }, 5000));
    // Text sent by a client is recorded with the sending device's code and is also listed by
    // /__sandbox/push.
    t.socket.sendTextMessage(QStringLiteral("from t"));
    ASSERT_TRUE(spinUntil([&] { return push().received().size() == 1; }, 5000));
    EXPECT_EQ(push().received()[0].text, QStringLiteral("from t"));
    EXPECT_EQ(push().received()[0].deviceCode, QStringLiteral("device-t"));
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/push")).data()["received"][0]["text"], "from t");

    // A close frame, and a cut connection.
    EXPECT_EQ(push().drop(SandboxPushDrop::closeFrame, sandbox_demo::uuid), 1);
    ASSERT_TRUE(spinUntil([&] { return a.ended; }, 5000));
    EXPECT_EQ(a.socket.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    EXPECT_EQ(http->post(QStringLiteral("/__sandbox/push/drop"), {{"how", "abort"}}).data()["dropped"], 1);
    ASSERT_TRUE(spinUntil([&] { return t.ended; }, 5000));
    EXPECT_NE(t.socket.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(spinUntil([&] { return push().channels().isEmpty(); }, 5000));

    // Refused handshakes, then the next one opens again.
    ASSERT_EQ(http->post(QStringLiteral("/__sandbox/push/refuse"), {{"times", 2}, {"status", 503}}).status, 200);
    for (int i = 0; i < 2; ++i) {
        RawDevice refused;
        EXPECT_FALSE(refused.open(demoUrl(QStringLiteral("device-a")), headers(tokenA)));
        EXPECT_EQ(push().handshakes().last().status, 503);
    }
    RawDevice again;
    EXPECT_TRUE(again.open(demoUrl(QStringLiteral("device-a")), headers(tokenA)));
}

// Removing device-b through the offline route sends it the 5010 sign-out repeatedly until it
// answers with 5011. The device that did the removing hears nothing.
TEST_F(SandboxPushTest, RemovedDeviceIsSignedOutOnItsChannelUntilItAcknowledges)
{
    // A 100 ms resend interval lets three sign-outs arrive well within the 5 s wait.
    push().setResendIntervalMs(100);
    const QString mine = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-a"));
    const QString other = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-b"));
    RawDevice a, b;
    ASSERT_TRUE(a.open(demoUrl(QStringLiteral("device-a")), headers(mine)));
    ASSERT_TRUE(b.open(demoUrl(QStringLiteral("device-b")), headers(other)));
    // The offline route takes the numeric deviceID from the device list, not the device code.
    const qint64 otherId = deviceNumber(mine, QStringLiteral("device-b"));
    ASSERT_NE(otherId, 0);

    ASSERT_EQ(http->post(apiPath + "/base/clientUser/V2Offline",
                         {{"flag", "xtoken"}, {"token", mine.toStdString()}, {"deviceIds", {otherId}}})
                  .status,
              200);
    // Re-sent while unanswered.
    ASSERT_TRUE(spinUntil([&] { return signOutsIn(b) >= 3; }, 5000));
    // The sign-out stays pending while device-b has not acknowledged it.
    EXPECT_TRUE(push().isSignOutPending(sandbox_demo::uuid, QStringLiteral("device-b")));

    // A 5011 text from device-b acknowledges the sign-out and clears the pending state.
    b.socket.sendTextMessage(QStringLiteral("{\"code\":5011}"));
    ASSERT_TRUE(spinUntil([&] { return !push().isSignOutPending(sandbox_demo::uuid, QStringLiteral("device-b")); }, 5000));
    // Draining first lets any resend already under way arrive. After that, the count must stay the
    // same over 400 ms, about four intervals.
    drainEvents(100);
    const int afterAck = signOutsIn(b);
    drainEvents(400);
    EXPECT_EQ(signOutsIn(b), afterAck);
    EXPECT_EQ(signOutsIn(a), 0); // the device that removed it hears nothing
}
