// The stand-in's exit relay: a tunnel opens only for the token of an active
// session, carries bytes both ways to the requested target (names under
// "sandbox.test" lead to 127.0.0.1), and every request lands in the journal.

#include "loopback_exchange.h"
#include "sandbox_seed.h"
#include "sandbox_test_support.h"

namespace {
// Builds a Proxy-Authorization value from a raw user:password pair. The tests put a session token
// where the password goes.
QByteArray basic(const QByteArray &credentials) { return "Basic " + credentials.toBase64(); }

// Builds a complete CONNECT head that ends in the blank line. An empty authorization leaves out
// the Proxy-Authorization header, which is how the no-credentials case is sent.
QByteArray connectRequest(const QByteArray &authority, const QByteArray &authorization)
{
    QByteArray request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!authorization.isEmpty())
        request += "Proxy-Authorization: " + authorization + "\r\n";
    return request + "\r\n";
}

class SandboxRelayTest : public SandboxTest {
protected:
    quint16 relayPort() { return server->relay().port(); }
};
} // namespace

TEST_F(SandboxRelayTest, OnlyTheTokenOfAnActiveSessionOpensATunnel)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // A second session, on another device, is expired below. Its token is known to the relay but
    // no longer belongs to an active session.
    const QString ended = signIn(sandbox_demo::email, sandbox_demo::password, QStringLiteral("device-2"));
    ASSERT_FALSE(session.isEmpty());
    ASSERT_TRUE(server->expireToken(ended));
    LoopbackOrigin origin("origin");
    // The target is a literal loopback address, so each refusal can be checked for the target port
    // it recorded.
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(origin.port());

    struct Case {
        const char *name;
        QByteArray authorization;
        const char *reason;
    };
    // Each case expects 407 with a Basic challenge, exactly one journal entry marked refused, and
    // the listed reason. The cases show that the user name must match the fixed one used elsewhere
    // and that the password slot must hold the token of an active session.
    const Case refusals[] = {
        {"no credentials", {}, "no credentials"},
        {"not Basic", "Bearer " + session.toUtf8(), "malformed credentials"},
        {"not Base64", "Basic !!!", "malformed credentials"},
        {"another user name", basic("someone:" + session.toUtf8()), "malformed credentials"},
        {"a wrong password", basic("trevo:not-a-token"), "no session has this token"},
        {"the token of an ended session", basic("trevo:" + ended.toUtf8()), "the session has ended"},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.name);
        // The journal is cleared per case, so journal[0] is the entry for this request alone.
        server->relay().clearJournal();
        const QByteArray answer = exchangeUntilClosed(relayPort(), connectRequest(authority, c.authorization));
        EXPECT_EQ(statusOf(answer), 407);
        EXPECT_TRUE(answer.contains("\r\nProxy-Authenticate: Basic")) << answer.toStdString();
        const auto journal = server->relay().journal();
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal[0].verdict, QStringLiteral("refused"));
        EXPECT_EQ(journal[0].reason, QString::fromLatin1(c.reason));
        // Even a refused request records the port parsed from its CONNECT target.
        EXPECT_EQ(journal[0].port, origin.port());
    }
    EXPECT_TRUE(origin.requestLines().isEmpty()) << "a refused tunnel never reaches its target";

    server->relay().clearJournal();
    // The first tunnelled bytes may come with the request head.
    const QByteArray answer = exchangeUntilClosed(
        relayPort(), connectRequest(authority, basic("trevo:" + session.toUtf8())) + "GET /inside HTTP/1.1\r\n\r\n");
    // The relay's own 200 head comes first, followed directly by the origin's reply to the GET
    // that arrived together with the CONNECT head.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 Connection established\r\n\r\nHTTP/1.1 200 OK\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("origin answered GET /inside HTTP/1.1"));
    const auto journal = server->relay().journal();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal[0].verdict, QStringLiteral("relayed"));
    EXPECT_EQ(journal[0].host, QStringLiteral("127.0.0.1"));
    // The relay attributes the tunnel to the account that owns the session token.
    EXPECT_EQ(journal[0].userUuid, sandbox_demo::uuid);
}

TEST_F(SandboxRelayTest, LocalNamesReachLoopbackAndOtherRequestsAreTurnedAway)
{
    const QByteArray token = signIn(sandbox_demo::email, sandbox_demo::password).toUtf8();
    LoopbackOrigin origin("origin");
    // The origin listens on a loopback port. The name relay.sandbox.test with this port must lead
    // there.
    const QByteArray port = QByteArray::number(origin.port());

    // A tunnel to a name of the local map.
    QTcpSocket tunnel;
    tunnel.connectToHost(QHostAddress::LocalHost, relayPort());
    // spinUntil runs the event loop until the condition holds, so the socket finishes connecting
    // before anything is written.
    ASSERT_TRUE(spinUntil([&] { return tunnel.state() == QAbstractSocket::ConnectedState; }));
    tunnel.write(connectRequest("relay.sandbox.test:" + port, basic("trevo:" + token)));
    QByteArray received;
    ASSERT_TRUE(spinUntil([&] {
        received += tunnel.readAll();
        return received.contains("\r\n\r\n");
    }));
    // Exact equality shows the relay sends nothing beyond its own head before the tunnel carries
    // data.
    EXPECT_EQ(received, "HTTP/1.1 200 Connection established\r\n\r\n");
    // Unlike the first test, this is written only after the 200 arrives, so it checks bytes sent
    // over an already established tunnel.
    tunnel.write("GET /later HTTP/1.1\r\nHost: relay.sandbox.test\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] {
        received += tunnel.readAll();
        return received.endsWith("origin answered GET /later HTTP/1.1");
    })) << received.toStdString();

    struct Case {
        const char *name;
        QByteArray request;
        int status;
        const char *verdict;
    };
    // The probe server is destroyed when the lambda returns. That leaves a loopback port that was
    // just free and now has no listener, so connecting to it is expected to fail.
    const QByteArray closedPort = QByteArray::number([] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }());
    // A plain proxy GET is refused with 405 and a CONNECT without a port with 400. A target that
    // cannot be reached counts as failed, with 502. Each leaves exactly one journal entry.
    const Case cases[] = {
        {"a plain request", "GET http://relay.sandbox.test:" + port + "/ HTTP/1.1\r\nProxy-Authorization: "
                                + basic("trevo:" + token) + "\r\n\r\n", 405, "refused"},
        {"no port", connectRequest("relay.sandbox.test", basic("trevo:" + token)), 400, "refused"},
        {"a target that does not answer", connectRequest("127.0.0.1:" + closedPort, basic("trevo:" + token)), 502, "failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server->relay().clearJournal();
        EXPECT_EQ(statusOf(exchangeUntilClosed(relayPort(), c.request)), c.status);
        const auto journal = server->relay().journal();
        ASSERT_EQ(journal.size(), 1);
        EXPECT_EQ(journal[0].verdict, QString::fromLatin1(c.verdict));
    }
    // Only the request sent through the tunnel reached the origin. The plain GET aimed at the same
    // host and port was not forwarded.
    EXPECT_EQ(origin.requestLines(), QList<QByteArray>{"GET /later HTTP/1.1"});
}

TEST_F(SandboxRelayTest, TheJournalIsReadAndClearedOverHttpAndTheConfigurationsPointAtTheRelay)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // A refused attempt with a wrong token leaves one entry whose host is the unmapped name as
    // written.
    exchangeUntilClosed(relayPort(), connectRequest("nowhere.sandbox.test:9", basic("trevo:wrong")));

    const HttpResult journal = http->get(QStringLiteral("/__sandbox/relay/journal"));
    ASSERT_EQ(journal.status, 200);
    // The HTTP view also reports the port the relay listens on.
    EXPECT_EQ(journal.data()["port"], relayPort());
    ASSERT_EQ(journal.data()["entries"].size(), 1u);
    EXPECT_EQ(journal.data()["entries"][0]["host"], "nowhere.sandbox.test");
    EXPECT_EQ(journal.data()["entries"][0]["verdict"], "refused");
    // DELETE on the same path empties the journal held by the server object itself.
    EXPECT_EQ(http->del(QStringLiteral("/__sandbox/relay/journal"), {}).status, 200);
    EXPECT_TRUE(server->relay().journal().isEmpty());

    const SandboxJson config =
        http->get(QStringLiteral("/norvale/api/pickUpPoint/config?country=JP"), token(session)).data();
    // Every proxy in the country config names the loopback relay, with the port given as a string.
    for (const auto &proxy : config["proxies"]) {
        EXPECT_EQ(proxy["server"], "127.0.0.1");
        EXPECT_EQ(proxy["port"], std::to_string(relayPort()));
    }
    const SandboxJson rules = http->get(QStringLiteral("/norvale/api/groupRule/get?country=JP"), token(session)).data();
    // The first default rule covers the local test names that the relay maps to loopback.
    EXPECT_EQ(rules["defaultRule"][0], "DOMAIN-SUFFIX,relay.sandbox.test,entry-main");
}
