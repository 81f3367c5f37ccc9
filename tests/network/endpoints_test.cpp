/*
 * Drives the request classes against the sandbox server of ServiceTest: each test issues a call
 * through a singleton API object, blocks on it with waitFor, and then inspects the request the
 * server recorded (method, query, headers, body), together with toasts and log messages. Most
 * tests call signIn first so requests carry the session token kept by UserUtils; others check
 * calls made before sign-in or sent without a token. Some tests edit the shared user module or
 * inject server faults to reach failure paths.
 */
#include "module/device_list_response_entity.h"
#include "network/request/base_api.h"
#include "network/request/base_client_user_api.h"
#include "network/request/client_api.h"
#include "network/request/client_user_api.h"
#include "network/request/device_api.h"
#include "network/request/drop_off_point_api.h"
#include "network/request/group_rule_api.h"
#include "network/request/pick_up_point_api.h"
#include "support/service_fixture.h"
#include "tools/encrypt_utils.h"
#include "session/user_utils.h"

namespace {
// Adds only a helper that fetches the newest request the sandbox recorded on a path.
class EndpointsTest : public ServiceTest {
protected:
    SandboxRecordedRequest last(const QString &path) const
    {
        const auto requests = server.recordedRequests(path);
        // With nothing recorded, an empty request is returned so the checks fail by comparison
        // instead of reading from an empty list.
        return requests.isEmpty() ? SandboxRecordedRequest{} : requests.last();
    }
};
} // namespace

// Before signIn there is no stored token: the device list call fails, and the request carries no
// usable x-token but still sends accept-language.
TEST_F(EndpointsTest, TokenCallsSendAnEmptyTokenBeforeSignIn)
{
    const NetResponse response = waitFor(DeviceApi::instance().getDeviceList());
    EXPECT_FALSE(response.isSuccess());
    const auto request = last(QStringLiteral("/norvale/api/device/list"));
    // Qt leaves a header with an empty value out; the service sees no token either way.
    EXPECT_TRUE(request.header("x-token").isEmpty());
    EXPECT_EQ(request.header("accept-language"), QByteArray("en_US"));
}

TEST_F(EndpointsTest, SignedInCallsReachTheirAddressesWithTheirBodies)
{
    ASSERT_TRUE(signIn());
    const QByteArray token = UserUtils::getToken().toUtf8();

    const NetResponse devices = waitFor(DeviceApi::instance().getDeviceList());
    ASSERT_TRUE(devices.isSuccess());
    const auto list = DeviceListResponseEntity::fromJson(*devices.data);
    ASSERT_FALSE(list.data->isEmpty());
    // Exactly one device must be marked current; an entry without isCurrent counts as not current.
    int current = 0;
    for (const auto &d : *list.data)
        current += d.isCurrent.value_or(false) ? 1 : 0;
    EXPECT_EQ(current, 1);

    // DELETE carries a body.
    ASSERT_TRUE(waitFor(BaseClientUserApi::instance().addFavoriteLocation(QStringLiteral("JP-TYO-01"),
                                                                          QStringLiteral("Japan"), QStringLiteral("Tokyo")))
                    .isSuccess());
    ASSERT_TRUE(waitFor(BaseClientUserApi::instance().deleteFavorite(QStringLiteral("JP-TYO-01"))).isSuccess());
    const auto removal = last(QStringLiteral("/norvale/api/clientUser/collection"));
    EXPECT_EQ(removal.method, QByteArray("DELETE"));
    // deleteFavorite takes only the node code, so area and city go out as empty strings even
    // though the favourite was added with them.
    EXPECT_EQ(removal.body, QByteArray(R"({"znode_code":"JP-TYO-01","area":"","city":""})"));
    EXPECT_EQ(removal.header("x-token"), token);

    const auto favourites = waitFor(BaseClientUserApi::instance().getFavoriteLocationList());
    ASSERT_TRUE(favourites.has_value());

    // The availability check yields a bool; once the sandbox places the caller's IP in "KP" it
    // turns false and raises a toast.
    EXPECT_TRUE(waitFor(BaseClientUserApi::instance().checkRegionalAvailability()));
    server.setIpCountry(QStringLiteral("KP"));
    EXPECT_FALSE(waitFor(BaseClientUserApi::instance().checkRegionalAvailability()));
    EXPECT_EQ(toasts().size(), 2); // "Sign in success" and the refusal

    ASSERT_TRUE(waitFor(ClientApi::instance().getAppVersion()).isSuccess());
    // The version query is sent with a type parameter, here "unknown".
    EXPECT_EQ(last(QStringLiteral("/norvale/api/client/version/query")).query, QStringLiteral("type=unknown"));
}

// The catalogue is opened with a key tied to the signed-in user's uuid. Swapping the uuid makes
// deciphering throw CipherError out of waitFor rather than giving an empty list.
TEST_F(EndpointsTest, LocationCatalogueIsDecipheredWithThePerUserKey)
{
    ASSERT_TRUE(signIn());
    const auto locations = waitFor(DropOffPointApi::instance().getDropOffPointList());
    ASSERT_GE(locations.size(), 3);
    EXPECT_TRUE(locations.first().ZNodeCode.has_value());
    EXPECT_EQ(last(QStringLiteral("/norvale/api/dropOffPoint/getV2")).query, QStringLiteral("platform=official"));

    // Without a query platform the address ends in "?platform=".
    UserUtils::userModule().mutableValue()->queryPlatform.reset();
    // queryPlatform was just reset to empty, yet the platform parameter is still sent, with no
    // value.
    waitFor(DropOffPointApi::instance().getDropOffPointList());
    EXPECT_EQ(last(QStringLiteral("/norvale/api/dropOffPoint/getV2")).query, QStringLiteral("platform="));

    // Another user's key cannot open the catalogue: the failure reaches the caller.
    UserUtils::userModule().mutableValue()->uuid = QStringLiteral("someone-else");
    EXPECT_THROW(waitFor(DropOffPointApi::instance().getDropOffPointList()), CipherError);
}

TEST_F(EndpointsTest, ConnectionConfigurationAndRulesForACountry)
{
    ASSERT_TRUE(signIn());
    const auto config = waitFor(PickUpPointApi::instance().getPickUpPointConfigAsync(QStringLiteral("US")));
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->proxies.has_value() && !config->proxies->isEmpty());
    EXPECT_EQ(last(QStringLiteral("/norvale/api/pickUpPoint/config")).query, QStringLiteral("country=US"));
    const auto rules = waitFor(GroupRuleApi::instance().getRuleListAsync(QStringLiteral("US")));
    ASSERT_TRUE(rules.has_value());
    EXPECT_TRUE(rules->defaultRule.has_value());

    // A success without data: the "Get data is empty" toast and nothing.
    SandboxFault empty;
    // A fault with status 200 and no other fields set answers this path with a success that
    // carries no data.
    empty.path = QStringLiteral("/norvale/api/groupRule/get");
    empty.status = 200;
    server.injectFault(empty);
    EXPECT_FALSE(waitFor(GroupRuleApi::instance().getRuleListAsync(QStringLiteral("US"))).has_value());
    EXPECT_TRUE(toasts().contains(QStringLiteral("Get data is empty")));
}

// The logout request is logged with its connect timeout, and the loop looks for a log line naming
// the logout path with 5000 ms.
TEST_F(EndpointsTest, SignOutRequestUsesTheShortTimeOut)
{
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(waitFor(BaseApi::instance().logout()).isSuccess());
    bool sawShort = false;
    for (const QString &m : logMessages())
        sawShort = sawShort || (m.contains(QStringLiteral("/base/logout")) && m.contains(QStringLiteral("connectTimeout: 5000")));
    EXPECT_TRUE(sawShort);
    // The logout body carries the signed-in account's email and an empty phoneNum.
    const Json body = Json::parse(last(QStringLiteral("/norvale/api/base/logout")).body.toStdString());
    EXPECT_EQ(body["email"], "demo@trevo.dev");
    EXPECT_EQ(body["phoneNum"], "");
}

// The password reset runs without a session: the code is read back from the sandbox's mail record,
// and the final check request has no x-token header at all. Signing in with the new password shows
// the reset took effect.
TEST_F(EndpointsTest, AccountCallsWithoutSessionToken)
{
    ASSERT_TRUE(waitFor(ClientUserApi::instance().sendForgetPwdCode(QStringLiteral("demo@trevo.dev"))).isSuccess());
    const auto code = server.lastEmailedCode();
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(waitFor(ClientUserApi::instance().forgetPassword(QStringLiteral("demo@trevo.dev"),
                                                                 QStringLiteral("Newpass123!"), code->code))
                    .isSuccess());
    EXPECT_FALSE(last(QStringLiteral("/norvale/api/base/clientUser/forgetPwd/check")).hasHeader("x-token"));
    EXPECT_TRUE(signIn(QStringLiteral("demo@trevo.dev"), QStringLiteral("Newpass123!")));
}
