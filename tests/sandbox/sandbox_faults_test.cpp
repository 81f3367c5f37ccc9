// Injected faults and recorded requests.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

namespace {
// GET on this path is the fault target below. POST on the same path answers 405.
const QString getInfoPath = QStringLiteral("/norvale/api/clientUser/getInfo");
const QString ipInfoPath = QStringLiteral("/getIpInfo");
} // namespace

// An envelope fault fires only on a request whose method and path both match, and only once.
// Requests that don't match leave it waiting.
TEST_F(SandboxTest, EnvelopeFaultAppliesToTheNextMatchingCallOnly)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // times is left unset, and the final call below shows the fault is used up after one matching
    // answer.
    SandboxFault fault;
    fault.method = "GET";
    fault.path = getInfoPath;
    fault.status = 401;
    fault.code = QStringLiteral("ERR_TOKEN_EXPIRED");
    fault.msg = QStringLiteral("Token expired");
    server->injectFault(fault);

    // Other paths and methods are not affected.
    EXPECT_EQ(http->get(ipInfoPath).status, 200);
    // The same path with POST gets its normal 405 and does not use up the GET fault.
    EXPECT_EQ(http->post(getInfoPath, SandboxJson::object(), token(session)).status, 405);

    // The query string is not part of the match, so "?x=1" still triggers the fault.
    const HttpResult faulted = http->get(getInfoPath + QStringLiteral("?x=1"), token(session));
    EXPECT_EQ(faulted.status, 401);
    EXPECT_EQ(faulted.code(), QStringLiteral("ERR_TOKEN_EXPIRED"));
    EXPECT_EQ(faulted.msg(), QStringLiteral("Token expired"));
    // The injected envelope carries success false alongside the given code and msg.
    EXPECT_EQ(faulted.field("success"), false);

    // The fault was used once, so the next identical call gets the normal 200.
    EXPECT_EQ(http->get(getInfoPath, token(session)).status, 200);
}

// A rawBody fault replaces the whole answer with that text and an HTML content type. With times
// set to 2, it answers exactly twice.
TEST_F(SandboxTest, RawBodyFaultAnswersNonJsonPage)
{
    SandboxFault fault;
    fault.path = ipInfoPath;
    fault.status = 502;
    fault.rawBody = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    fault.times = 2;
    server->injectFault(fault);
    for (int i = 0; i < 2; ++i) {
        const HttpResult page = http->get(ipInfoPath);
        EXPECT_EQ(page.status, 502);
        EXPECT_TRUE(page.header("content-type").startsWith("text/html"));
        EXPECT_EQ(page.body, fault.rawBody);
    }
    // The third call falls through to the real IP lookup.
    EXPECT_EQ(http->get(ipInfoPath).status, 200);
}

// A fault with only newToken set leaves the answer unchanged and adds a New-Token header.
TEST_F(SandboxTest, NewTokenHeaderIsSentAndTheNewTokenIsValid)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    SandboxFault fault;
    fault.path = getInfoPath;
    fault.newToken = QStringLiteral("renewed-token-1");
    server->injectFault(fault);

    const HttpResult renewed = http->get(getInfoPath, token(session));
    EXPECT_EQ(renewed.status, 200); // the normal answer, plus the header
    EXPECT_EQ(renewed.data()["email"], sandbox_demo::email.toStdString());
    EXPECT_EQ(renewed.header("New-Token"), "renewed-token-1");
    // The renewed token is accepted from then on.
    EXPECT_EQ(http->get(getInfoPath, token(QStringLiteral("renewed-token-1"))).status, 200);
    // The header appears once. The old session token still works afterwards and gets no further
    // header.
    EXPECT_TRUE(http->get(getInfoPath, token(session)).header("New-Token").isEmpty());
}

// A delay holds only the matching answer. An unrelated request started later is answered first.
TEST_F(SandboxTest, DelayedAnswerArrivesAfterLaterCalls)
{
    SandboxFault fault;
    fault.path = ipInfoPath;
    fault.delayMs = 3000;
    server->injectFault(fault);

    // start sends the request without waiting, with no headers and no body.
    QNetworkReply *slow = http->start("GET", ipInfoPath, {}, {});
    const HttpResult quick = http->get(QStringLiteral("/norvale/api/nothing-here"));
    EXPECT_EQ(quick.status, 404);
    EXPECT_FALSE(slow->isFinished());
    // finish blocks until the slow reply completes, about 3 s after the fault was injected.
    const HttpResult delayed = SandboxHttp::finish(slow);
    EXPECT_EQ(delayed.status, 200);
    EXPECT_EQ(delayed.json()["country_code"], "CN");
}

// The trailing 50 passed to start makes the client give up long before the 400 ms delay runs out,
// so the reply ends in a network error.
TEST_F(SandboxTest, DelayedAnswerToAClientThatGaveUpIsDropped)
{
    SandboxFault fault;
    fault.path = ipInfoPath;
    fault.delayMs = 400;
    server->injectFault(fault);
    const HttpResult abandoned = SandboxHttp::finish(http->start("GET", ipInfoPath, {}, {}, 50));
    EXPECT_NE(abandoned.error, QNetworkReply::NoError);
    // Waiting 700 ms lets the 400 ms answer fall due on the closed connection. The server must
    // drop it and keep serving.
    drainEvents(700); // let the delayed answer come due on the closed connection
    EXPECT_EQ(http->get(ipInfoPath).status, 200);
}

// The /__sandbox control routes mirror the C++ helpers: injecting faults, listing recorded
// requests, reading email codes and expiring tokens.
TEST_F(SandboxTest, HttpControlsInjectFaultsAndReportRequests)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // The JSON fields match SandboxFault's method, path, status, code and msg.
    const HttpResult added = http->post(QStringLiteral("/__sandbox/faults"),
                                        {{"method", "GET"}, {"path", getInfoPath.toStdString()}, {"status", 503},
                                         {"code", "ERR_MAINTENANCE"}, {"msg", "Down for maintenance"}});
    ASSERT_EQ(added.status, 200) << added.body.constData();
    // A path that does not start with "/" is refused with 400.
    EXPECT_EQ(http->post(QStringLiteral("/__sandbox/faults"), {{"path", "relative"}}).status, 400);
    EXPECT_EQ(http->get(getInfoPath, token(session)).code(), QStringLiteral("ERR_MAINTENANCE"));

    // Headers are sent in lower case here. The lookups below use both lower and mixed case, so
    // recorded header names match without regard to case.
    http->get(QStringLiteral("/norvale/api/groupRule/get?country=JP"),
              {{"x-token", session.toUtf8()}, {"accept-language", "ja_JP"}});
    // Requests are recorded under the path without its query, and the query is kept separately.
    const auto recorded = server->recordedRequests(QStringLiteral("/norvale/api/groupRule/get"));
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].query, QStringLiteral("country=JP"));
    EXPECT_EQ(recorded[0].header("x-token"), session.toUtf8());
    EXPECT_EQ(recorded[0].header("Accept-Language"), "ja_JP");

    const HttpResult listed = http->get(QStringLiteral("/__sandbox/requests"));
    ASSERT_EQ(listed.status, 200);
    // The group-rule call must be the last entry in the listing.
    const SandboxJson last = listed.data().back();
    EXPECT_EQ(last["path"], "/norvale/api/groupRule/get");
    // No email code has been sent in this test, so the code route answers 404.
    EXPECT_EQ(http->get(QStringLiteral("/__sandbox/emailCode")).status, 404);

    // Expiring the token through HTTP makes the next call with it fail with ERR_TOKEN_EXPIRED.
    ASSERT_EQ(http->post(QStringLiteral("/__sandbox/expireToken"), {{"token", session.toStdString()}}).status, 200);
    EXPECT_EQ(http->get(getInfoPath, token(session)).code(), QStringLiteral("ERR_TOKEN_EXPIRED"));
}
