/*
 * Exercises the network client end to end against the sandbox server and analytics recorder that
 * ServiceTest provides. Each case injects a SandboxFault for one path, waits for the call with
 * waitFor, then checks the NetResponse, the operation log records, the toasts, the analytics
 * events or the sign-in state. The fixture's helpers build a fault for a path and pick log records
 * by their first line, so a case can count request, response and failure records. Cases that
 * depend on a session call signIn first. Those that check sign-out also call
 * GlobalState::instance().init() so the global state sees the signed-in user before the request.
 */
#include "config/path_constant.h"
#include "global/global_state.h"
#include "network/net_client.h"
#include "network/net_url.h"
#include "network/request/base_client_user_api.h"
#include "network/request/ip_info_api.h"
#include "support/service_fixture.h"
#include "tools/app_utils.h"
#include "tools/dialog_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "session/user_utils.h"

#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {
// Adds endpoint helpers, a fault builder and a log filter on top of the shared sandbox server,
// analytics recorder and operation log.
class NetClientTest : public ServiceTest {
protected:
    // Path as the sandbox sees it, used to inject faults and read recorded requests. inviteDescUrl
    // is the full URL the client writes into its records for the same call.
    QString inviteDescPath() const { return QStringLiteral("/norvale/api/clientUser/inviteRegister/desc"); }
    QString inviteDescUrl() const { return NetUrl::baseUrl() + QStringLiteral("/clientUser/inviteRegister/desc"); }
    // The returned fault matches only by method and path. Each case then sets status, code,
    // message, raw body, delay or new token on the copy before injecting it.
    SandboxFault fault(const QString &path, QByteArray method = "GET")
    {
        SandboxFault f;
        f.method = method;
        f.path = path;
        return f;
    }
    // Keeps log messages in log order, so last() of the result is the most recent record of that
    // kind.
    QStringList recordsStartingWith(const QString &head) const
    {
        QStringList found;
        for (const QString &m : logMessages())
            if (m.startsWith(head))
                found << m;
        return found;
    }
};
} // namespace

// Signs in and makes one real call, then matches the request and response records line by line.
TEST_F(NetClientTest, RequestAndResponseRecordsDecipherToTheirLines)
{
    ASSERT_TRUE(signIn());
    // Read before the call: logMessages records show this token, while operationLogText must not
    // contain it, so the two read the log differently.
    const QString token = UserUtils::getToken();
    const NetResponse response = waitFor(BaseClientUserApi::instance().getInviteDesc());
    ASSERT_TRUE(response.isSuccess());

    // The session token never stands in the log in the clear.
    EXPECT_FALSE(operationLogText().contains(token));

    const QStringList requests = recordsStartingWith(QStringLiteral("*** Request ***"));
    const QStringList responses = recordsStartingWith(QStringLiteral("*** Response ***"));
    ASSERT_FALSE(requests.isEmpty());
    // Every request record has its response record, so the counts match and last() of each belongs
    // to this call.
    ASSERT_EQ(requests.size(), responses.size());
    // Anchored from ^ to $: thirteen digits for the date, all three timeouts at 10000, the token
    // and language in the headers, and data: null for a GET. The URL is escaped so its dots match
    // only themselves.
    const QRegularExpression request(QStringLiteral(
        "^\\*\\*\\* Request \\*\\*\\*\nuri: %1\nmethod: get\nrequestDate: \\d{13}\nconnectTimeout: 10000\n"
        "sendTimeout: 10000\nreceiveTimeout: 10000\nheaders: \\{x-token: %2, accept-language: en_US\\}\ndata: null\n$")
                                         .arg(QRegularExpression::escape(inviteDescUrl()), token));
    EXPECT_TRUE(request.match(requests.last()).hasMatch()) << requests.last().toStdString();
    const QString lastResponse = responses.last();
    // Only the head of the response record is anchored, up to the content type, because the
    // remaining headers vary; the body is checked separately below.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\*\\*\\* Response \\*\\*\\*\nuri: %1\nresponseDate: \\d{13}\n"
                                                  "statusCode: 200\nheaders: content-type: application/json")
                                       .arg(QRegularExpression::escape(inviteDescUrl())))
                    .match(lastResponse)
                    .hasMatch())
        << lastResponse.toStdString();
    EXPECT_TRUE(lastResponse.contains(QStringLiteral("\nResponse Text:{\"code\":\"SUCCESS\"")));
}

// The sandbox answers HTTP 200 with a failing code and message in the body. The client still
// reports success and sets its own code "success", keeping the body as data.
TEST_F(NetClientTest, SuccessfulStatusCountsWhateverTheEnvelopeSays)
{
    SandboxFault f = fault(QStringLiteral("/getIpInfo"));
    f.status = 200;
    f.code = QStringLiteral("ERR_SOMETHING");
    f.msg = QStringLiteral("not performed");
    server.injectFault(f);
    const NetResponse response = waitFor(NetClient::get(server.origin() + QStringLiteral("/getIpInfo")));
    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.code, QStringLiteral("success"));
    ASSERT_TRUE(response.data.has_value());
    // The default true would fail the check if the key were absent, so this proves the body's
    // success field is present and false.
    EXPECT_EQ(response.data->value("success", true), false);
}

// After the sandbox expires the token, the call gets ERR_TOKEN_EXPIRED. The client must sign out,
// clear the user module and the stored user file, and send a network_error event.
TEST_F(NetClientTest, ExpiredTokenSignsTheUserOut)
{
    ASSERT_TRUE(signIn());
    GlobalState::instance().init();
    ASSERT_TRUE(GlobalState::instance().isSignIn());
    ASSERT_TRUE(server.expireToken(UserUtils::getToken()));

    const NetResponse response = waitFor(BaseClientUserApi::instance().getInviteDesc());
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.code, QStringLiteral("ERR_TOKEN_EXPIRED"));
    EXPECT_FALSE(response.msg.value_or(QString()).isEmpty());
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    EXPECT_FALSE(UserUtils::userModule().value().has_value());
    EXPECT_EQ(FileUtils::readFile(PathConstant::userInfoFilePath()), QString());
    // The enveloped failure is reported with the whole envelope.
    ASSERT_TRUE(analytics->names().contains(QStringLiteral("network_error")));
    // The last event is the one this failure sent; its response field holds the envelope text with
    // the code.
    EXPECT_TRUE(analytics->events.last().second.value("response").toString().contains(QStringLiteral("ERR_TOKEN_EXPIRED")));
}

// An error status whose body is not a readable envelope is an unexpected
// answer, whatever content type it claims, and sends no usage event.
TEST_F(NetClientTest, UnreadableErrorBodyGivesTheUnexpectedAnswerAndNoEvent)
{
    // Each case pairs a content type with a body that cannot be read as an envelope: HTML, HTML
    // labelled as JSON, and JSON cut off mid-object.
    struct Case {
        const char *contentType;
        const char *body;
    };
    for (const Case &c : {Case{"text/html; charset=utf-8", "<html><body>Bad gateway</body></html>"},
                          Case{"application/json", "<html><body>Bad gateway</body></html>"},
                          Case{"application/json", "{\"code\": "}}) {
        SCOPED_TRACE(c.contentType + std::string(" ") + c.body);
        SandboxFault f = fault(QStringLiteral("/getIpInfo"));
        f.status = 502;
        f.rawBody = c.body;
        f.rawContentType = c.contentType;
        server.injectFault(f);
        const NetResponse response = waitFor(NetClient::get(server.origin() + QStringLiteral("/getIpInfo"), false));
        EXPECT_FALSE(response.isSuccess());
        // No code is taken from an unreadable body; the message carries only the HTTP status, 502
        // here.
        EXPECT_FALSE(response.code.has_value());
        EXPECT_EQ(response.msg, QStringLiteral("Unexpected answer from the server (HTTP 502)"));
        EXPECT_FALSE(analytics->names().contains(QStringLiteral("network_error")));
    }
}

// The body holds a code but no message, so the envelope is incomplete. The answer is still
// unexpected with no code, yet the expired-token code has already signed the user out.
TEST_F(NetClientTest, IncompleteEnvelopeStillActsOnItsCode)
{
    ASSERT_TRUE(signIn());
    GlobalState::instance().init();
    SandboxFault f = fault(inviteDescPath());
    f.status = 401;
    f.rawBody = R"({"code":"ERR_TOKEN_EXPIRED"})";
    f.rawContentType = "application/json";
    server.injectFault(f);
    const NetResponse response = waitFor(BaseClientUserApi::instance().getInviteDesc());
    EXPECT_EQ(response.msg, QStringLiteral("Unexpected answer from the server (HTTP 401)"));
    EXPECT_FALSE(response.code.has_value());
    EXPECT_TRUE(GlobalState::instance().isSignOut()); // the code was acted on before the envelope failed
    EXPECT_FALSE(analytics->names().contains(QStringLiteral("network_error")));
}

// closedOrigin gives an origin nothing listens on. Pointing the API there makes the call fail, and
// the IP information request it triggers fails as well.
TEST_F(NetClientTest, UnreachableServiceRetriesIpInformationOnceAndLooksTheHostUp)
{
    const QString origin = closedOrigin();
    useApiOrigin(origin);
    const NetResponse response = waitFor(NetClient::get(origin + QStringLiteral("/norvale/api/device/list")));
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.msg, QStringLiteral("Network error"));

    const QStringList requests = recordsStartingWith(QStringLiteral("*** Request ***"));
    // The failing call triggers exactly one IP information request to the same origin; it must not
    // retry further.
    ASSERT_EQ(requests.size(), 2); // the call and one IP information request, no more
    EXPECT_TRUE(requests[1].contains(QStringLiteral("uri: ") + origin + QStringLiteral("/getIpInfo")));
    const QStringList failures = recordsStartingWith(QStringLiteral("err: "));
    // One failure record per request, each with the host lookup result for the local address.
    ASSERT_EQ(failures.size(), 2);
    for (const QString &record : failures)
        EXPECT_TRUE(record.contains(QStringLiteral("\nlookup:[127.0.0.1]"))) << record.toStdString();
    // Nothing stored: the IP information request shows its own toast.
    EXPECT_TRUE(toasts().contains(QStringLiteral("Get data is empty")));
    // Each of the two failed requests sends its own network_error event.
    EXPECT_EQ(analytics->names().count(QStringLiteral("network_error")), 2);
}

// The first call reaches the sandbox and stores its answer under StorageKey::ipInfo. With the
// origin closed, the second call returns the stored answer instead and shows no toast.
TEST_F(NetClientTest, FailingIpInformationFallsBackToTheStoredAnswerWithoutToast)
{
    const auto first = waitFor(IpInfoAPi::instance().getIpInfoAsync());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(LocalStorage::hasKey(StorageKey::ipInfo));
    useApiOrigin(closedOrigin());
    const auto fallback = waitFor(IpInfoAPi::instance().getIpInfoAsync(false));
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->country_code, first->country_code);
    EXPECT_TRUE(toasts().isEmpty());
}

// A stored IP information that is not JSON must not make the request layer
// throw when the service cannot be reached.
TEST_F(NetClientTest, DamagedStoredIpInformationIsTreatedAsNone)
{
    LocalStorage::setString(StorageKey::ipInfo, QStringLiteral("not json {"));
    const QString origin = closedOrigin();
    useApiOrigin(origin);
    const NetResponse response = waitFor(NetClient::get(origin + QStringLiteral("/norvale/api/device/list")));
    EXPECT_EQ(response.msg, QStringLiteral("Network error"));
    // Unreadable stored text counts as no stored answer, so the toast for empty data appears.
    EXPECT_FALSE(waitFor(IpInfoAPi::instance().getIpInfoAsync(false)).has_value());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Get data is empty")));
}

// A rejected call (HTTP 400) carrying a new token leaves the session token unchanged. A successful
// one replaces it, and the next request then sends the new token as x-token.
TEST_F(NetClientTest, NewTokenHeaderRenewsTheSessionTokenOnlyOnSuccess)
{
    ASSERT_TRUE(signIn());
    const QString original = UserUtils::getToken();

    SandboxFault rejected = fault(inviteDescPath());
    rejected.status = 400;
    rejected.newToken = QStringLiteral("ignored-token");
    server.injectFault(rejected);
    waitFor(BaseClientUserApi::instance().getInviteDesc());
    EXPECT_EQ(UserUtils::getToken(), original);

    SandboxFault renewed = fault(inviteDescPath());
    renewed.newToken = QStringLiteral("renewed-token");
    server.injectFault(renewed);
    ASSERT_TRUE(waitFor(BaseClientUserApi::instance().getInviteDesc()).isSuccess());
    EXPECT_EQ(UserUtils::getToken(), QStringLiteral("renewed-token"));

    // Cleared so recordedRequests holds only the request made next.
    server.clearRecordedRequests();
    ASSERT_TRUE(waitFor(BaseClientUserApi::instance().getInviteDesc()).isSuccess());
    ASSERT_EQ(server.recordedRequests(inviteDescPath()).size(), 1);
    EXPECT_EQ(server.recordedRequests(inviteDescPath()).first().header("x-token"), QByteArray("renewed-token"));
}

// The sandbox delays its answer by 2000 ms while the call gets a 200 ms timeout, so the call must
// time out first.
TEST_F(NetClientTest, SlowAnswerTimesOut)
{
    SandboxFault slow = fault(QStringLiteral("/getIpInfo"));
    slow.delayMs = 2000;
    server.injectFault(slow);
    // 200 is the timeout given straight to _sendRequest. The request record then shows it as
    // connectTimeout, where the default calls show 10000.
    const NetResponse response = waitFor(NetClient::_sendRequest(QStringLiteral("get"), server.origin() + QStringLiteral("/getIpInfo"),
                                                                 std::nullopt, RequestBody{}, std::nullopt, 200, false));
    EXPECT_EQ(response.msg, QStringLiteral("Network error(Time out)"));
    EXPECT_TRUE(logMessages().join('\n').contains(QStringLiteral("connectTimeout: 200")));
}

// HTTP 403 with ERR_COUNTRY_BLACKLIST signs the user out and opens one dialog that back and mask
// taps leave open. Only its confirm button ends the client, caught here by the test close handler.
TEST_F(NetClientTest, BlockedCountrySignsOutAndOffersOnlyToQuit)
{
    ASSERT_TRUE(signIn());
    GlobalState::instance().init();
    bool closed = false;
    AppUtils::setCloseHandlerForTesting([&] { closed = true; });
    SandboxFault blocked = fault(inviteDescPath());
    blocked.status = 403;
    blocked.code = QStringLiteral("ERR_COUNTRY_BLACKLIST");
    blocked.msg = QStringLiteral("Not available in your region");
    server.injectFault(blocked);

    const NetResponse response = waitFor(BaseClientUserApi::instance().getInviteDesc());
    EXPECT_EQ(response.code, QStringLiteral("ERR_COUNTRY_BLACKLIST"));
    EXPECT_TRUE(GlobalState::instance().isSignOut());
    auto &dialogs = DialogUtils::instance();
    ASSERT_EQ(dialogs.overlayCount(), 1);
    dialogs.backPressed();
    // topId is the id of the only overlay, the unavailable dialog.
    dialogs.maskTapped(dialogs.topId());
    EXPECT_EQ(dialogs.overlayCount(), 1);
    dialogs.press(dialogs.topId(), QStringLiteral("confirm"));
    EXPECT_TRUE(closed);
}

// Sends stdout to a temp file for one call that also receives a new token. Both tokens must then
// appear only as asterisks.
TEST_F(NetClientTest, ConsoleOutputMasksTheTokens)
{
    ASSERT_TRUE(signIn());
    const QString token = UserUtils::getToken();
    const QString capture = tempPath(QStringLiteral("stdout.txt"));
    // Flushed before the swap so earlier buffered output stays out of the file; dup keeps the
    // original descriptor for restoring.
    std::fflush(stdout);
    const int saved = dup(fileno(stdout));
    ASSERT_NE(std::freopen(capture.toLocal8Bit().constData(), "w", stdout), nullptr);
    SandboxFault renewed = fault(inviteDescPath());
    renewed.newToken = QStringLiteral("fresh-secret-token");
    server.injectFault(renewed);
    waitFor(BaseClientUserApi::instance().getInviteDesc());
    // Flushed again before dup2 so everything printed during the call reaches the file. Then the
    // saved descriptor is restored and its copy closed.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);

    const QString printed = FileUtils::readFile(capture);
    EXPECT_TRUE(printed.contains(QStringLiteral("x-token: ******")));
    EXPECT_TRUE(printed.contains(QStringLiteral("new-token: ******")));
    EXPECT_FALSE(printed.contains(token));
    EXPECT_FALSE(printed.contains(QStringLiteral("fresh-secret-token")));
}
