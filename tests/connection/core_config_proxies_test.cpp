/*
 * Checks how the proxy list from the service config is turned into the core's proxies, in both the
 * TOML form (handleProxies: source_name, router_name, numeric port) and the JSON form
 * (handleProxiesOld: source, routerId, string port). Both forms get the same inputs and must give
 * the same routes. The builders read the signed-in user's router and the stored selected location,
 * so each case signs in and clears or stores the location before building. The tests cover which
 * proxy takes the chosen exit, the failure when location mode has no stored node, and the strict
 * parsing of ports.
 */
#include "connection/core_config_fixture.h"
#include "connection/core_config_steps.h"

namespace {
class ProxyList : public CoreConfigTest {
protected:
    // Parses the given service JSON, or the fixture's default config when none is passed, and
    // returns its proxies. Each call parses again, so a test can edit the JSON first and every
    // builder call gets a fresh list.
    static QList<PickUpPointConfigResponseDataProxies> serviceProxies(const Json &config = serviceConfigJson())
    {
        return PickUpPointConfigResponseData::fromJson(config).proxies.value();
    }
};

// A source and router pair, so the TOML and JSON outputs can be compared with the same expected
// value; the defaulted == compares both fields.
struct Route {
    QString source;
    QString router;
    bool operator==(const Route &) const = default;
};
// Googletest uses PrintTo to show a Route in failure messages instead of raw bytes.
void PrintTo(const Route &r, std::ostream *os) { *os << "{" << r.source.toStdString() << ", " << r.router.toStdString() << "}"; }
} // namespace

TEST_F(ProxyList, OnlyTheDefaultProxyIsPointedAtTheChosenExit)
{
    struct Case {
        const char *what;
        ConnectType type;
        std::optional<QString> userRouter;
        const char *storedZNode; // nullptr: nothing stored
        const char *storedRouter;
        Route first;  // entry-a, not default
        Route second; // entry-b, default
    };
    const Case cases[] = {
        {"smart: the user's router, the source as sent", ConnectType::smart(), QStringLiteral("router-user"), "ZN-TYO",
         "router-tyo", {"smart", "router-a"}, {"smart", "router-user"}},
        {"strategy behaves as smart", ConnectType::strategy(), QStringLiteral("router-user"), nullptr, nullptr,
         {"smart", "router-a"}, {"smart", "router-user"}},
        {"smart without a router of the user: empty, never null", ConnectType::smart(), std::nullopt, nullptr, nullptr,
         {"smart", "router-a"}, {"smart", ""}},
        {"location: the stored location's node and router", ConnectType::location(), QStringLiteral("router-user"),
         "ZN-TYO", "router-tyo", {"smart", "router-a"}, {"ZN-TYO", "router-tyo"}},
        {"location without a router name: empty, never null", ConnectType::location(), QStringLiteral("router-user"),
         "ZN-TYO", nullptr, {"smart", "router-a"}, {"ZN-TYO", ""}},
    };
    // Each case signs in again with its own router and removes the stored location first, so a
    // location stored by an earlier case cannot reach a later one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        signInAs(QStringLiteral("token-123"), c.userRouter);
        LocalStorage::remove(StorageKey::selectedLocation);
        // A location is stored only when the case names a node. storedRouter may still be null,
        // which gives the case where the router comes out as an empty string.
        if (c.storedZNode)
            storeLocation(c.storedZNode, c.storedRouter);

        // In every case entry-a keeps {"smart", "router-a"}, so only the default proxy, entry-b,
        // is pointed at the user's router or the stored location.
        const auto toml = ConnectUtils::handleProxies(c.type, serviceProxies(), QStringLiteral("token-123"));
        ASSERT_EQ(toml.size(), 2);
        EXPECT_EQ((Route{*toml[0].source_name, *toml[0].router_name}), c.first);
        EXPECT_EQ((Route{*toml[1].source_name, *toml[1].router_name}), c.second);

        const auto json = ConnectUtils::handleProxiesOld(c.type, serviceProxies(), QStringLiteral("token-123"));
        ASSERT_EQ(json.size(), 2);
        EXPECT_EQ((Route{*json[0].source, *json[0].routerId}), c.first);
        EXPECT_EQ((Route{*json[1].source, *json[1].routerId}), c.second);
        // Only the JSON form is checked for the name, and only for the first entry.
        EXPECT_EQ(*json[0].name, QStringLiteral("entry-a"));
    }
}

TEST_F(ProxyList, TheStoredLocationIsReadOnceAndAnAbsentSourceBecomesEmpty)
{
    // Swaps the default flag so entry-a is the default and entry-b is not, and removes entry-b's
    // source to test the empty-source rule.
    Json config = serviceConfigJson();
    config["proxies"][0]["is-default"] = true;
    config["proxies"][1].erase("source");
    config["proxies"][1]["is-default"] = false;
    // readLocation counts its calls, so the test can see how many times the stored location is
    // read.
    int reads = 0;
    const auto readLocation = [&reads] {
        ++reads;
        DropOffPointsResponseArray location;
        location.ZNodeCode = QStringLiteral("ZN-LAX");
        location.routerName = QStringLiteral("router-lax");
        return location;
    };
    // Joining the list with itself gives four proxies, with defaults at indexes 0 and 2. With two
    // defaults, reads == 1 shows the location is read once per build, not once per default proxy.
    const auto routed = CoreConfigSteps::applyExitOverride(serviceProxies(config) + serviceProxies(config),
                                                           ConnectType::location(), readLocation, std::nullopt);
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(routed.size(), 4);
    EXPECT_EQ(routed[2].source, QStringLiteral("ZN-LAX"));
    // Index 1 is entry-b. It is not a default, so it keeps its own router-b, and its missing
    // source becomes an empty QString.
    EXPECT_EQ(routed[1].source, QString()); // was absent, not default
    EXPECT_EQ(routed[1].routerId, QStringLiteral("router-b"));

    // Smart mode never reads the stored location.
    CoreConfigSteps::applyExitOverride(serviceProxies(config), ConnectType::smart(), readLocation, QStringLiteral("r"));
    EXPECT_EQ(reads, 1);
}

TEST_F(ProxyList, LocationModeWithoutAStoredLocationIsABuildFailure)
{
    struct Case {
        const char *what;
        bool store;
        const char *zNode;
    };
    // There are three ways to have no usable node: nothing stored, a location stored with no node
    // code, and one with an empty node code. Each must make both builders throw ConfigBuildError.
    const Case cases[] = {{"nothing stored", false, nullptr}, {"no node code", true, nullptr}, {"empty node code", true, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LocalStorage::remove(StorageKey::selectedLocation);
        if (c.store)
            storeLocation(c.zNode, "router-tyo");
        EXPECT_THROW(ConnectUtils::handleProxies(ConnectType::location(), serviceProxies(), QStringLiteral("t")),
                     ConfigBuildError);
        EXPECT_THROW(ConnectUtils::handleProxiesOld(ConnectType::location(), serviceProxies(), QStringLiteral("t")),
                     ConfigBuildError);
    }
    // Without a default proxy no exit is needed, so nothing fails.
    Json config = serviceConfigJson();
    // entry-a is already not the default, so clearing entry-b's flag leaves no default proxy.
    // Location mode then needs no stored location and still builds both entries.
    config["proxies"][1]["is-default"] = false;
    EXPECT_EQ(ConnectUtils::handleProxies(ConnectType::location(), serviceProxies(config), QStringLiteral("t")).size(), 2);
}

TEST_F(ProxyList, PortsMustBePortNumbers)
{
    struct Case {
        Json port;
        std::optional<int> expected; // none: the build fails
    };
    // Accepted ports are decimal strings (leading zeros allowed, so "0443" gives 443), JSON
    // numbers, and the bounds 0 and 65535. Refused ports are letters, empty text, inner spaces or
    // newlines, a sign, negatives, 65536, and values too large for 32 bits.
    const Case cases[] = {
        {"443", 443},   {"0443", 443},   {8443, 8443},    {"65535", 65535},       {"0", 0},
        {"abc", {}},    {"", {}},        {"44 3", {}},    {"443\n[evil]", {}},   {"+443", {}},
        {"-1", {}},     {"65536", {}},   {"99999999999", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port.dump());
        Json config = serviceConfigJson();
        // Only entry-a's port is changed; entry-b keeps the fixture's port.
        config["proxies"][0]["port"] = c.port;
        if (c.expected) {
            const auto toml = ConnectUtils::handleProxies(ConnectType::smart(), serviceProxies(config), QStringLiteral("t"));
            // The TOML form stores the port as a qint64 and the JSON form as its decimal string,
            // so "0443" becomes 443 and "443".
            EXPECT_EQ(toml[0].port, qint64(*c.expected));
            const auto json = ConnectUtils::handleProxiesOld(ConnectType::smart(), serviceProxies(config), QStringLiteral("t"));
            EXPECT_EQ(json[0].port, QString::number(*c.expected));
        } else {
            EXPECT_THROW(ConnectUtils::handleProxies(ConnectType::smart(), serviceProxies(config), QStringLiteral("t")),
                         ConfigBuildError);
            EXPECT_THROW(ConnectUtils::handleProxiesOld(ConnectType::smart(), serviceProxies(config), QStringLiteral("t")),
                         ConfigBuildError);
        }
    }
    // No port at all: the TOML form takes 0, the JSON form writes null.
    Json config = serviceConfigJson();
    config["proxies"][0].erase("port");
    EXPECT_EQ(ConnectUtils::handleProxies(ConnectType::smart(), serviceProxies(config), QStringLiteral("t"))[0].port, 0);
    EXPECT_FALSE(ConnectUtils::handleProxiesOld(ConnectType::smart(), serviceProxies(config), QStringLiteral("t"))[0].port);
}
