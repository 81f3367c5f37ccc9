// Catalogue, favourites and connection content of the sandbox.

#include "sandbox_seed.h"
#include "sandbox_test_support.h"

#include "tools/encrypt_utils.h"

namespace {
// Every catalogue, favourites, group-rule and version route in this file hangs under this prefix,
// but the IP lookup route does not.
const QString apiPath = QStringLiteral("/norvale/api");

// Takes the "ciphertext" string from the envelope's data and decrypts it with the given key before
// parsing it as JSON. A wrong key makes this throw, either in decryption or in parsing, and the
// catalogue test relies on that throw to tell the keys apart.
SandboxJson decipherCatalogue(const HttpResult &result, const QString &key)
{
    const QString cipherText = sjson::toQString(result.data()["ciphertext"]);
    return SandboxJson::parse(EncryptUtils::aesDecryptWithKeyOffset(key, cipherText).toStdString());
}

// Walks beginArray, then array, then endArray, in that order, and collects each entry's ZNodeCode.
// The returned order therefore follows the array order first and the position inside each array
// second. With onlyFavorites set, only entries whose isFavorite equals JSON true are kept.
std::vector<std::string> nodes(const SandboxJson &catalogue, bool onlyFavorites = false)
{
    std::vector<std::string> result;
    for (const char *part : {"beginArray", "array", "endArray"}) {
        for (const auto &location : catalogue[part]) {
            // A missing or non-boolean isFavorite does not compare equal to true, so such an entry
            // is left out of the favourites list.
            if (!onlyFavorites || location["isFavorite"] == true)
                result.push_back(location["ZNodeCode"].get<std::string>());
        }
    }
    return result;
}
} // namespace

// One response is deciphered three ways. Only the signed-in demo user's own per-user key yields
// JSON. The shared key and the team account's per-user key must both fail.
TEST_F(SandboxTest, CatalogueDeciphersWithThePerUserKeyIntoThreeArrays)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    const HttpResult result = http->get(apiPath + "/dropOffPoint/getV2?platform=official", token(session));
    ASSERT_EQ(result.status, 200) << result.body.constData();
    ASSERT_TRUE(result.data()["ciphertext"].is_string());
    EXPECT_THROW(decipherCatalogue(result, EncryptUtils::keyText()), std::exception);
    EXPECT_THROW(decipherCatalogue(result, EncryptUtils::perUserKey(sandbox_demo::teamUuid)), std::exception);

    const SandboxJson catalogue = decipherCatalogue(result, EncryptUtils::perUserKey(sandbox_demo::uuid));
    for (const char *part : {"beginArray", "array", "endArray"}) {
        ASSERT_TRUE(catalogue[part].is_array()) << part;
        EXPECT_FALSE(catalogue[part].empty()) << part;
    }
    // Eight is a floor across all three arrays together, not a count per array.
    EXPECT_GE(nodes(catalogue).size(), 8u);
    const SandboxJson &first = catalogue["beginArray"][0];
    // Each of these fields must be present on the first entry of beginArray, including isFavorite,
    // which the favourites filter reads.
    for (const char *key : {"continent", "city", "cityCode", "countryCode", "country", "ZNodeCode", "status", "iconUrl",
                            "plat", "pickUpPoint", "routerName", "ipInfo", "isFavorite"})
        EXPECT_TRUE(first.contains(key)) << key;
    // pingPort is checked only on the first ipInfo entry of that first location.
    EXPECT_TRUE(first["ipInfo"][0].contains("pingPort"));
    EXPECT_EQ(nodes(catalogue, true), std::vector<std::string>{"jp-tyo-01"}); // the seeded favourite
}

// The demo account starts with one seeded favourite. Adding us-lax-01 makes two, and deleting
// jp-tyo-01 leaves only the new one.
TEST_F(SandboxTest, FavouritesFollowAddAndDelete)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    const QString collections = apiPath + "/clientUser/collections";
    const QString collection = apiPath + "/clientUser/collection";
    ASSERT_EQ(http->post(collection, {{"znode_code", "us-lax-01"}, {"area", "United States"}, {"city", "Los Angeles"}},
                         token(session))
                  .status,
              200);
    const SandboxJson list = http->get(collections, token(session)).data();
    // Two means the seeded jp-tyo-01 plus the one just added, with the new record listed second.
    ASSERT_EQ(list.size(), 2u);
    // The stored record echoes the request fields and adds the owner's user_uuid.
    EXPECT_EQ(list[1], SandboxJson({{"user_uuid", sandbox_demo::uuid.toStdString()}, {"znode_code", "us-lax-01"},
                                    {"area", "United States"}, {"city", "Los Angeles"}}));
    // The platform query is empty here rather than "official", and the same per-user key still
    // opens the catalogue. The catalogue's isFavorite flags follow the collection list.
    const auto catalogue = decipherCatalogue(http->get(apiPath + "/dropOffPoint/getV2?platform=", token(session)),
                                             EncryptUtils::perUserKey(sandbox_demo::uuid));
    EXPECT_EQ(nodes(catalogue, true), (std::vector<std::string>{"jp-tyo-01", "us-lax-01"}));

    // Deleting sends the node code with empty area and city.
    ASSERT_EQ(http->del(collection, {{"znode_code", "jp-tyo-01"}, {"area", ""}, {"city", ""}}, token(session)).status, 200);
    const SandboxJson after = http->get(collections, token(session)).data();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["znode_code"], "us-lax-01");
    // A body without znode_code is refused with 400.
    EXPECT_EQ(http->post(collection, {{"area", "x"}}, token(session)).status, 400);
}

// Four countries are checked for both the proxy config and the group rule. A fifth country, BR, is
// only used below to reach the default.
TEST_F(SandboxTest, ConnectionContentPerCountry)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    for (const char *country : {"CN", "US", "JP", "FR"}) {
        const HttpResult config = http->get(apiPath + "/pickUpPoint/config?country=" + country, token(session));
        ASSERT_EQ(config.status, 200) << country;
        const SandboxJson data = config.data();
        for (const char *key : {"proxies", "tun", "mode", "dns", "mixed-port", "log-level", "external-controller",
                                "socks-port", "speedTestConfig", "securityDns"})
            EXPECT_TRUE(data.contains(key)) << country << " " << key;
        // The first proxy's port arrives as a JSON string, not a number, and that proxy is flagged
        // as the default.
        EXPECT_TRUE(data["proxies"][0]["port"].is_string());
        EXPECT_EQ(data["proxies"][0]["is-default"], true);

        const HttpResult rule = http->get(apiPath + "/groupRule/get?country=" + country, token(session));
        ASSERT_EQ(rule.status, 200) << country;
        // Every country gets group 7, and its rule list ends with the catch-all "MATCH,smart".
        EXPECT_EQ(rule.data()["groupID"], 7);
        EXPECT_EQ(rule.data()["defaultRule"].back(), "MATCH,smart");
    }
    // Every region's proxies lead to the exit relay; the entry they stand for differs.
    const auto entry0 = [&](const char *country) {
        // Fetches the config again for one country and returns the first proxy's sni, the value
        // that differs between entries.
        return http->get(apiPath + "/pickUpPoint/config?country=" + country, token(session)).data()["proxies"][0]["sni"];
    };
    // CN and US must map to different entries. FR and BR are not singled out, so both must get the
    // same default.
    EXPECT_NE(entry0("CN"), entry0("US"));
    EXPECT_EQ(entry0("FR"), entry0("BR")); // every other country gets the default
}

// The IP lookup answers with bare JSON and starts at CN. The country can be changed from C++ or
// over HTTP, and the regional check follows it.
TEST_F(SandboxTest, IpInformationAndRegionalCheckFollowTheConfiguredCountry)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    // No token is sent, so the IP lookup needs no sign-in.
    const HttpResult cn = http->get(QStringLiteral("/getIpInfo"));
    ASSERT_EQ(cn.status, 200);
    EXPECT_EQ(cn.json()["country_code"], "CN");
    EXPECT_FALSE(cn.json().contains("code")); // no envelope
    EXPECT_TRUE(cn.json()["source"].is_string());
    // While the country is CN, the regional check passes.
    EXPECT_EQ(http->get(apiPath + "/clientUser/regionalRestrict/check", token(session)).status, 200);

    // The country is set in lower case but reported in upper case.
    server->setIpCountry(QStringLiteral("us"));
    EXPECT_EQ(http->get(QStringLiteral("/getIpInfo")).json()["country_code"], "US");

    // The HTTP control route does the same job as setIpCountry. KP then makes the regional check
    // refuse with 403 and ERR_COUNTRY_BLACKLIST.
    ASSERT_EQ(http->post(QStringLiteral("/__sandbox/ipCountry"), {{"country", "KP"}}).status, 200);
    EXPECT_EQ(http->get(QStringLiteral("/getIpInfo")).json()["country_code"], "KP");
    const HttpResult blocked = http->get(apiPath + "/clientUser/regionalRestrict/check", token(session));
    EXPECT_EQ(blocked.status, 403);
    EXPECT_EQ(blocked.code(), QStringLiteral("ERR_COUNTRY_BLACKLIST"));
}

// Each device type gets exactly one version record. The record has twelve fields, and its download
// URL points back at this server's /download/ path.
TEST_F(SandboxTest, VersionRecordsPerDeviceTypePointAtTheSandbox)
{
    const QString session = signIn(sandbox_demo::email, sandbox_demo::password);
    for (const char *type : {"windows", "mac", "androidOfficial", "ios"}) {
        const HttpResult result = http->get(apiPath + "/client/version/query?type=" + type, token(session));
        ASSERT_EQ(result.status, 200) << type;
        ASSERT_EQ(result.data().size(), 1u) << type;
        const SandboxJson record = result.data()[0];
        EXPECT_EQ(record["type"], type);
        // Twelve is the exact field count of a record, so adding or dropping a field breaks this
        // check.
        EXPECT_EQ(record.size(), 12u);
        EXPECT_TRUE(QString::fromStdString(record["downloadURL"].get<std::string>())
                        .startsWith(server->origin() + QStringLiteral("/download/")));
    }
}
