// The push channel against the stand-in's websocket: the handshake of a
// sign-in, the forced sign-out, every way a connection ends, and the session
// rules of reconnection.

#include "app_config.h"
#include "global/global_state.h"
#include "network/request/client_user_api.h"
#include "network/request/device_api.h"
#include "platform/platform.h"
#include "sandbox_seed.h"
#include "session/user_utils.h"
#include "session/websocket_utils.h"
#include "support/service_fixture.h"
#include "tools/device_utils.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"

#include <QTcpServer>

namespace {
// Reconnect delay in milliseconds. The tests wait a third of it to see that nothing reconnected
// early, and twice it to see that nothing reconnected at all.
constexpr int kReconnectMs = 600;

class PushChannelTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // The manager is a process-wide singleton, so it is reset here and in TearDown; otherwise
        // a channel or pending reconnection could carry into the next test.
        WebsocketManager::instance().resetForTesting();
        WebsocketManager::instance().setReconnectDelayMs(kReconnectMs);
        // The channel address is read from the environment, so it is pointed at the server's
        // websocket before GlobalState::init runs.
        useWebSocketUrl(server.webSocketUrl());
        GlobalState::instance().init();
    }
    void TearDown() override
    {
        WebsocketManager::instance().resetForTesting();
        ServiceTest::TearDown();
    }

    // Copies the current environment and changes only the websocket URL, leaving every other
    // setting as it was.
    void useWebSocketUrl(const QString &url)
    {
        Environment env = AppConfig::instance().environment();
        env.webSocketUrl = url;
        AppConfig::instance().setEnvironmentForTesting(env);
    }
    SandboxPushChannel &push() { return server.pushChannel(); }
    int openChannels() { return int(push().channels().size()); }
    // Signs in; the sign-in opens the channel.
    void signInWithChannel()
    {
        // Counting handshakes first lets the wait tell a new handshake from earlier ones.
        // Requiring exactly one open channel also rules out an older channel left open.
        const int before = int(push().handshakes().size());
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(spinUntil([&] { return push().handshakes().size() > before && openChannels() == 1; }, 5000));
    }
    int logCount(const QString &message) const { return int(logMessages().count(message)); }
    // Counts operation-log lines that begin with the prefix; it is used for the reconnect line,
    // whose URL part varies.
    int logCountStartingWith(const QString &prefix) const
    {
        const QStringList messages = logMessages();
        return int(std::count_if(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); }));
    }
    QString number() const { return WebsocketManager::instance().instanceNumber(); }
    // Both lines embed the manager's instance number, so the counts match only lines logged under
    // the current number.
    QString endLine() const { return QStringLiteral("websocket(%1)_onDone_close-----").arg(number()); }
    QString reconnectPrefix() const { return QStringLiteral("重新连接socket(%1)  url---").arg(number()); }
    bool acknowledged()
    {
        // True only if the server received a text frame exactly equal to the acknowledgement
        // {"code":5011} from the client.
        const auto frames = push().received();
        return std::any_of(frames.begin(), frames.end(), [](const SandboxPushFrame &f) { return f.text == QStringLiteral("{\"code\":5011}"); });
    }
    // Signed out requires both the global sign-in flag to be clear and no user info to be held.
    bool signedOut() const { return !GlobalState::instance().isSignIn() && !UserUtils::userModule().value().has_value(); }
};
} // namespace

TEST_F(PushChannelTest, SignInOpensOneChannelWithTheAddressAndBothHeaders)
{
    signInWithChannel();
    const QString deviceId = waitFor(DeviceUtils::getDeviceId());
    const SandboxPushHandshake handshake = push().handshakes().last();
    EXPECT_EQ(handshake.status, 101);
    // userIds joins email, company ID, group ID and device ID with underscores; here the company
    // is 3 and the group is 7.
    EXPECT_EQ(handshake.target, QStringLiteral("/websocket/ws?userIds=demo@trevo.dev_3_7_") + deviceId);
    EXPECT_EQ(handshake.header("x-token"), UserUtils::getToken().toUtf8());
    EXPECT_EQ(handshake.header("x-user-id"), sandbox_demo::uuid.toUtf8());
    EXPECT_EQ(logCount(QStringLiteral("连接socket(%1)  url---%2?userIds=demo@trevo.dev_3_7_%3")
                           .arg(number(), server.webSocketUrl(), deviceId)),
              1);
    // The token travels only as a header and must not appear in the operation log.
    EXPECT_FALSE(operationLogText().contains(UserUtils::getToken()));

    // A second sign-in without a sign-out keeps the first channel.
    ASSERT_TRUE(signIn());
    drainEvents(300);
    // Still one handshake and one channel after 300 ms, so the second sign-in neither opened nor
    // replaced the channel.
    EXPECT_EQ(push().handshakes().size(), 1);
    EXPECT_EQ(openChannels(), 1);
}

TEST_F(PushChannelTest, AddressPartsAreEncodedOnlyWhereAQueryValueNeedsIt)
{
    struct Case {
        std::optional<QString> email;
        std::optional<qint64> company, group;
        QString device;
        QString expected;
    };
    // userIdsValue builds email_company_group_device. A missing company or group becomes -1 and a
    // missing email becomes empty. Only characters that would break a query value are
    // percent-encoded (+ & = # % space /, and non-ASCII as UTF-8 bytes, so ë becomes %C3%AB),
    // while @, _ and - stay.
    const QList<Case> cases = {
        {QStringLiteral("demo@trevo.dev"), 3, 7, QStringLiteral("a1b2c3"), QStringLiteral("demo@trevo.dev_3_7_a1b2c3")},
        {QStringLiteral("first_last@x.io"), std::nullopt, std::nullopt, QStringLiteral("d-1"), QStringLiteral("first_last@x.io_-1_-1_d-1")},
        {std::nullopt, 0, 2, QStringLiteral("d"), QStringLiteral("_0_2_d")},
        {QStringLiteral("a+b&c=d#e%f g@x.io"), 1, 1, QStringLiteral("d"), QStringLiteral("a%2Bb%26c%3Dd%23e%25f%20g@x.io_1_1_d")},
        {QStringLiteral("zoë@x.io"), 1, 1, QStringLiteral("dev/1"), QStringLiteral("zo%C3%AB@x.io_1_1_dev%2F1")},
    };
    for (const Case &c : cases) {
        UserInfoResponseData user;
        user.email = c.email;
        user.companyID = c.company;
        user.groupID = c.group;
        EXPECT_EQ(WebsocketUtils::userIdsValue(user, c.device), c.expected);
    }
}

TEST_F(PushChannelTest, OfflineCodesCountOnlyAsWholeNumbers)
{
    struct Case {
        const char *text;
        bool ack, plain;
    };
    // A code counts only as a whole run of digits: 5010 inside 50100 or 15010 does not match, but
    // a quote, semicolon or space bounds it. Both codes can match in one text, 50105 5010 matches
    // through its second number, and 5011 matches neither.
    const Case cases[] = {
        {"5010", true, false},          {R"({"code":5010})", true, false}, {"code=5010;", true, false},
        {"50100", false, false},        {"15010", false, false},           {"5030", false, true},
        {"15030", false, false},        {"50301", false, false},           {"5010 5030", true, true},
        {"5011", false, false},         {"", false, false},                {"50105 5010", true, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WebsocketUtils::containsCode(QString::fromUtf8(c.text), WebsocketUtils::offlineAckCode), c.ack) << c.text;
        EXPECT_EQ(WebsocketUtils::containsCode(QString::fromUtf8(c.text), WebsocketUtils::offlineCode), c.plain) << c.text;
    }
}

TEST_F(PushChannelTest, ForcedSignOutMessagesAcknowledgeWarnAndEndTheSession)
{
    struct Case {
        const char *name;
        bool binary;
        QByteArray message;
        bool ack, offline;
    };
    // The ack column says whether a 5011 reply goes out, and offline says whether the session
    // ends. Numbers that merely contain the codes, and a binary frame carrying 5010, do neither.
    const QList<Case> cases = {
        {"acknowledged", false, R"({"code":5010,"msg":"removed"})", true, true},
        {"plain", false, R"({"code":5030})", false, true},
        {"both codes", false, R"({"codes":[5010,5030]})", true, true},
        {"longer numbers", false, R"({"id":50100,"n":15030})", false, false},
        {"binary frame", true, "5010", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        push().clearRecords();
        // Records and dialogs are cleared each round so that every case counts from zero.
        DialogUtils::instance().resetForTesting();
        signInWithChannel();
        const int dialogsBefore = DialogUtils::instance().overlayCount();
        if (c.binary)
            push().pushBinary(c.message);
        else
            push().pushText(QString::fromUtf8(c.message));
        // A binary frame is logged by its byte count and a text frame by its content. Waiting for
        // that line ensures the message was handled before anything is checked.
        const QString logged = c.binary ? QStringLiteral("接收到消息----[4 bytes]") : QStringLiteral("接收到消息----") + c.message;
        ASSERT_TRUE(spinUntil([&] { return logMessages().contains(logged); }, 5000));
        // Waiting past the reconnect delay lets a wrongly scheduled reconnection show up as an
        // extra handshake.
        drainEvents(kReconnectMs + 400);

        EXPECT_EQ(acknowledged(), c.ack);
        // Counts all frames the client sent, so an acknowledged case must send exactly the one
        // reply and an unacknowledged case none.
        EXPECT_EQ(push().received().size(), c.ack ? 1 : 0); // one acknowledgement at most
        EXPECT_EQ(signedOut(), c.offline);
        // When the session survives, the channel must still be open. Signing out here closes it,
        // so the next case's sign-in starts with no channel.
        if (!c.offline) {
            EXPECT_EQ(openChannels(), 1);
            GlobalState::instance().signState = SignState::signOut();
            ASSERT_TRUE(spinUntil([&] { return openChannels() == 0; }, 5000));
            continue;
        }
        EXPECT_TRUE(GlobalState::instance().isOffline());
        EXPECT_EQ(DialogUtils::instance().overlayCount(), dialogsBefore + 1);
        EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("The device has been removed from the account."));
        EXPECT_EQ(DialogUtils::instance().topTitle(), QStringLiteral("Warn"));
        // The channel is closed and stays closed.
        EXPECT_EQ(openChannels(), 0);
        // A single handshake after the wait shows that no reconnection followed the forced
        // sign-out.
        EXPECT_EQ(push().handshakes().size(), 1);
        EXPECT_FALSE(WebsocketManager::instance().isReconnectPending());
    }
    const QStringList log = logMessages();
    // Only the first case logs the 5010 line. The message line must come just before it and the
    // acknowledgement line just after, fixing the order: log, detect, reply.
    const qsizetype at = log.indexOf(QStringLiteral("接收到离线5010"));
    ASSERT_GE(at, 1);
    EXPECT_EQ(log[at - 1], QStringLiteral("接收到消息----{\"code\":5010,\"msg\":\"removed\"}"));
    EXPECT_EQ(log.value(at + 1), QStringLiteral("websocket_发送离线确认code"));
    EXPECT_TRUE(log.contains(QStringLiteral("接收到离线5030")));
}

TEST_F(PushChannelTest, EachWayOfEndingGivesOneEndAndOneReconnection)
{
    enum class Way { closeFrame, abort, refusedHandshake, closedPort };
    const struct {
        const char *name;
        Way way;
    } cases[] = {{"close frame", Way::closeFrame}, {"abort", Way::abort}, {"refused handshake", Way::refusedHandshake},
                 {"closed port", Way::closedPort}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, with a fresh manager and an empty operation log, so log
        // counts cover only this case.
        GlobalState::instance().signState = SignState::signOut();
        WebsocketManager::instance().resetForTesting();
        WebsocketManager::instance().setReconnectDelayMs(kReconnectMs);
        LoggerManager::instance().clearOperationLogs();
        // Listening on port 0 picks a free port, and closing it leaves a port that refuses
        // connections. The sign-in's connection attempt therefore fails with
        // ConnectionRefusedError.
        QTcpServer closed; // a port where nothing answers a websocket
        if (c.way == Way::closedPort) {
            closed.listen(QHostAddress::LocalHost, 0);
            const quint16 port = closed.serverPort();
            closed.close();
            useWebSocketUrl(QStringLiteral("ws://127.0.0.1:%1/websocket/ws").arg(port));
            // Only signIn is asserted, since no handshake can reach the server on this port.
            ASSERT_TRUE(signIn());
        } else {
            useWebSocketUrl(server.webSocketUrl());
            signInWithChannel();
        }
        const int handshakes = int(push().handshakes().size());
        if (c.way == Way::closeFrame)
            push().drop(SandboxPushDrop::closeFrame);
        else if (c.way == Way::abort)
            push().drop(SandboxPushDrop::abort);
        else if (c.way == Way::refusedHandshake) {
            // The abort ends the open channel, and the 401 refusal makes the first reconnection
            // fail as well, giving a second end.
            push().refuseNextHandshakes(1, 401);
            push().drop(SandboxPushDrop::abort);
        }
        // One end, one reconnection waiting; nothing more meanwhile.
        ASSERT_TRUE(spinUntil([&] { return WebsocketManager::instance().isReconnectPending(); }, 5000));
        // A third of the delay is too short for the pending reconnection to fire, so exactly one
        // end line and no reconnect line are expected.
        drainEvents(kReconnectMs / 3);
        EXPECT_EQ(logCount(endLine()), 1);
        EXPECT_EQ(logCountStartingWith(reconnectPrefix()), 0);
        EXPECT_FALSE(WebsocketManager::instance().isConnected());
        if (c.way == Way::closedPort) {
            // For the refused port only the single error line is checked; the case stops here.
            EXPECT_EQ(logCount(QStringLiteral("websocket(%1)_onError-----ConnectionRefusedError").arg(number())), 1);
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return logCountStartingWith(reconnectPrefix()) == 1; }, 5000));
        if (c.way == Way::refusedHandshake) {
            // The refused attempt is one more end, then one more reconnection that opens.
            ASSERT_TRUE(spinUntil([&] { return openChannels() == 1; }, 5000));
            // handshakes indexes the first handshake after the drop, which is the refused one.
            EXPECT_EQ(push().handshakes()[handshakes].status, 401);
            EXPECT_EQ(logCount(endLine()), 2);
            EXPECT_EQ(logCountStartingWith(reconnectPrefix()), 2);
        } else {
            ASSERT_TRUE(spinUntil([&] { return openChannels() == 1; }, 5000));
            EXPECT_EQ(push().handshakes().size(), handshakes + 1);
            // A plain drop produces exactly one handshake and one not-connected log line before
            // the channel reopens.
            EXPECT_EQ(logCount(QStringLiteral("没连接，需要连接")), 1);
        }
        EXPECT_EQ(push().handshakes().last().status, 101);
    }
}

TEST_F(PushChannelTest, SignOutEndsTheChannelAndAnyPendingReconnection)
{
    // Signed out while connected: closed, not reopened.
    signInWithChannel();
    GlobalState::instance().signState = SignState::signOut();
    ASSERT_TRUE(spinUntil([&] { return openChannels() == 0; }, 5000));
    EXPECT_EQ(logCount(QStringLiteral("websocket(%1)_dispose-----").arg(number())), 1);
    drainEvents(200);
    EXPECT_EQ(logCount(endLine()), 0); // the end of a channel let go is not its to report

    // Signed out while a reconnection waits: it never comes.
    signInWithChannel();
    const int handshakes = int(push().handshakes().size());
    push().drop(SandboxPushDrop::abort);
    ASSERT_TRUE(spinUntil([&] { return WebsocketManager::instance().isReconnectPending(); }, 5000));
    GlobalState::instance().signState = SignState::signOut();
    // Checked right after the assignment, with no events processed, so the sign-out itself must
    // clear the pending reconnection.
    EXPECT_FALSE(WebsocketManager::instance().isReconnectPending());
    // Two full delays pass with no new handshake or reconnect line, showing the cancelled
    // reconnection never fires.
    drainEvents(kReconnectMs * 2);
    EXPECT_EQ(push().handshakes().size(), handshakes);
    EXPECT_EQ(logCountStartingWith(reconnectPrefix()), 0);
    EXPECT_EQ(openChannels(), 0);

    // The next sign-in opens its own channel.
    signInWithChannel();
    EXPECT_EQ(push().handshakes().last().status, 101);
}

TEST_F(PushChannelTest, ReconnectionUsesTheRenewedTokenAndAcknowledgesOnThatChannel)
{
    signInWithChannel();
    const QString first = UserUtils::getToken();
    // The fault makes the device-list response carry a new token, which the client stores; the
    // test confirms this before dropping the channel.
    SandboxFault renewal;
    renewal.path = QStringLiteral("/norvale/api/device/list");
    renewal.newToken = QStringLiteral("renewed-session-token");
    server.injectFault(renewal);
    ASSERT_TRUE(waitFor(DeviceApi::instance().getDeviceList()).isSuccess());
    ASSERT_EQ(UserUtils::getToken(), renewal.newToken);

    push().drop(SandboxPushDrop::closeFrame);
    ASSERT_TRUE(spinUntil([&] { return WebsocketManager::instance().isReconnectPending(); }, 5000));
    ASSERT_TRUE(spinUntil([&] { return openChannels() == 1; }, 5000));
    // The first handshake carries the old token and the reconnection carries the renewed one, so
    // the token is read again at reconnect time.
    EXPECT_EQ(push().handshakes().first().header("x-token"), first.toUtf8());
    EXPECT_EQ(push().handshakes().last().header("x-token"), renewal.newToken.toUtf8());
    EXPECT_EQ(push().handshakes().last().status, 101);

    // A reconnected channel leaves the connected flag clear; the
    // acknowledgement still goes out on it.
    EXPECT_FALSE(WebsocketManager::instance().isConnected());
    // The 5010 arrives on the reconnected channel. The sign-out and its reply must happen there
    // even though isConnected() is false.
    push().pushText(QStringLiteral("{\"code\":5010}"));
    ASSERT_TRUE(spinUntil([&] { return signedOut(); }, 5000));
    ASSERT_TRUE(spinUntil([&] { return acknowledged(); }, 5000));
}

TEST_F(PushChannelTest, DeviceRemovedFromAnotherDeviceIsSignedOutThroughItsChannel)
{
    signInWithChannel();
    const QString deviceId = waitFor(DeviceUtils::getDeviceId());
    // The other device: a session of the same account on the stand-in.
    SandboxDevice &other = server.state().store.upsertDevice(sandbox_demo::uuid, QStringLiteral("device-2"));
    other.name = QStringLiteral("Other phone");
    const QString otherToken = server.state().sessions.open(sandbox_demo::uuid, QStringLiteral("device-2"), QStringLiteral("password"));
    qint64 myNumber = 0;
    // Finds this client's numeric deviceID by matching the stored device code against the client's
    // device id; zero means the device was not found.
    for (const SandboxDevice &device : server.state().store.devicesOf(sandbox_demo::uuid)) {
        if (device.code == deviceId)
            myNumber = device.deviceID;
    }
    ASSERT_NE(myNumber, 0);

    // The removal is sent with the other device's token and lists only this client's numeric id.
    const NetResponse removal =
        waitFor(ClientUserApi::instance().removeDeviceWithBaseToken(otherToken, QStringLiteral("xtoken"), {myNumber}));
    ASSERT_TRUE(removal.isSuccess());

    ASSERT_TRUE(spinUntil([&] { return signedOut(); }, 5000));
    EXPECT_TRUE(GlobalState::instance().isOffline());
    EXPECT_EQ(DialogUtils::instance().topText(), QStringLiteral("The device has been removed from the account."));
    // Waits until the server no longer shows a sign-out pending for this account and device before
    // checking the acknowledgement.
    ASSERT_TRUE(spinUntil([&] { return !push().isSignOutPending(sandbox_demo::uuid, deviceId); }, 5000));
    EXPECT_TRUE(acknowledged());
    drainEvents(kReconnectMs * 2);
    EXPECT_EQ(openChannels(), 0);
    // One handshake in total: the removal ended the session without any reconnection.
    EXPECT_EQ(push().handshakes().size(), 1);
}

TEST_F(PushChannelTest, PhonesLeaveTheChannelToNativeCode)
{
    // The state is signed in, so a missing channel on Android and iOS comes from the platform
    // check, not from a sign-out.
    for (const PlatformKind kind : {PlatformKind::Android, PlatformKind::IOS}) {
        Platform::setCurrent(kind);
        GlobalState::instance().signState = SignState::signIn();
        waitFor(WebsocketUtils::connect());
        EXPECT_FALSE(WebsocketManager::instance().isConnected());
    }
    drainEvents(200);
    // No handshake from either phone platform reached the server.
    EXPECT_TRUE(push().handshakes().isEmpty());
}
