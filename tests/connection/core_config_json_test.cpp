/*
 * Checks the JSON form of the core configuration: the order of top-level and nested keys, counts
 * written as text, the user's token enciphered in every proxy password and kept out of the log.
 * tun.enable is derived from the stored isUseProxy setting. interface-name is filled from the
 * hook, and a failed lookup writes an empty name, a log line and one analytics event. On Linux and
 * Android interface-name and tun are null. Absent service values become null or zero. buildAndRead
 * goes through handleConfig and the written file, while the plain-password test calls
 * transConfigOld and parses its returned text.
 */
#include "config/path_constant.h"
#include "connection/core_config_fixture.h"
#include "support/recording_analytics.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"

namespace {
class JsonForm : public CoreConfigTest {
protected:
    // Keys are collected in the order items() yields them, so comparing the list checks the order
    // the file was written in, not only which keys exist.
    static std::vector<std::string> keysOf(const Json &object)
    {
        std::vector<std::string> keys;
        for (const auto &[key, value] : object.items())
            keys.push_back(key);
        return keys;
    }
    // Builds through handleConfig and reads the written file back.
    Json buildAndRead(const ConnectType &type = ConnectType::smart())
    {
        // A failed build is recorded without stopping the test; the file is then parsed whatever
        // it holds.
        EXPECT_TRUE(waitFor(ConnectUtils::handleConfig(type)));
        return Json::parse(FileUtils::readFile(PathConstant::configFilePath()).toStdString());
    }
};
using Keys = std::vector<std::string>;
} // namespace

TEST_F(JsonForm, KeepsTheKeyOrderAndWritesTextTypedNumbersAsText)
{
    usePlatform(PlatformKind::Windows);
    ConnectUtils::defaultInterfaceName = []() -> Task<QString> { co_return QStringLiteral("Ethernet"); };
    // The default rules given here become the file's rules array.
    cacheAnswers(serviceConfigJson(), {QStringLiteral("GEOIP,CN,DIRECT"), QStringLiteral("MATCH,smart")});
    const Json file = buildAndRead();

    // client-version and interface-name do not come from the service answer; the build adds them
    // in these places.
    EXPECT_EQ(keysOf(file), (Keys{"external-controller", "log-level", "mixed-port", "socks-port", "client-version", "mode",
                                  "proxies", "dns", "rules", "tun", "interface-name"}));
    EXPECT_EQ(file["external-controller"], "127.0.0.1:9090");
    EXPECT_EQ(file["mixed-port"], 7890);
    EXPECT_EQ(file["socks-port"], 7891);
    EXPECT_EQ(file["mode"], "rule");
    EXPECT_EQ(file["client-version"], waitFor(DeviceUtils::getClientVersion()).toStdString());
    EXPECT_EQ(file["rules"], Json({"GEOIP,CN,DIRECT", "MATCH,smart"}));
    EXPECT_EQ(file["interface-name"], "Ethernet");

    ASSERT_EQ(file["proxies"].size(), 2u);
    const Json &proxy = file["proxies"][1];
    EXPECT_EQ(keysOf(proxy), (Keys{"alpn", "name", "password", "port", "router-id", "router-level", "server",
                                   "skip-cert-verify", "smux", "sni", "source", "type", "udp", "is-default"}));
    // port stays the text "443", while the numbers 2, 8 and 60 from the service are written as the
    // strings "2", "8" and "60"; enable stays a boolean.
    EXPECT_EQ(proxy["port"], "443");
    EXPECT_EQ(proxy["router-level"], "2");
    EXPECT_EQ(proxy["smux"], Json({{"enable", true}, {"concurrency", "8"}, {"idle-timeout", "60"}}));
    EXPECT_EQ(keysOf(proxy["smux"]), (Keys{"enable", "concurrency", "idle-timeout"}));
    // The default proxy at index 1 gets the signed-in user's router name in place of router-b,
    // while index 0 keeps router-a.
    EXPECT_EQ(proxy["router-id"], "router-user");
    EXPECT_EQ(proxy["alpn"], Json({"h2", "http/1.1"}));
    EXPECT_EQ(file["proxies"][0]["router-id"], "router-a");

    // Every proxy's password is the user's token, enciphered for the core.
    for (const Json &p : file["proxies"]) {
        ASSERT_TRUE(p["password"].is_string());
        EXPECT_NE(p["password"], "token-123");
        EXPECT_EQ(EncryptUtils::aesDecrypt(QString::fromStdString(p["password"].get<std::string>())),
                  QStringLiteral("token-123"));
    }

    EXPECT_EQ(keysOf(file["dns"]), (Keys{"enable", "listen", "fake-ip-range", "enhanced-mode", "default-nameserver", "nameserver"}));
    EXPECT_EQ(file["dns"]["fake-ip-range"], "198.18.0.1/16");
    EXPECT_EQ(keysOf(file["tun"]), (Keys{"auto-detect-interface", "auto-route", "dns-hijack", "enable"}));
    // Written false even though the service sent true.
    EXPECT_EQ(file["tun"]["auto-detect-interface"], false);

    const QString log = operationLogText();
    for (const char *line : {"transConfigOld start", "handleProxiesOld start", "handleProxiesOld end", "transConfigOld end"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    EXPECT_FALSE(log.contains(QStringLiteral("token-123")));
    // Neither the token nor its enciphered form may reach the operation log.
    EXPECT_FALSE(log.contains(QString::fromStdString(file["proxies"][0]["password"].get<std::string>())));
}

TEST_F(JsonForm, TunEnableIsTheOppositeOfSystemProxyMode)
{
    usePlatform(PlatformKind::Windows);
    struct Case {
        const char *what;
        std::optional<bool> isUseProxy;
        bool serviceSendsTun;
        bool expectedEnable;
    };
    // Unset or false isUseProxy gives enable true and true gives false; when the service sends no
    // tun, the object is created with the same rule.
    const Case cases[] = {
        {"no setting: adapter mode", std::nullopt, true, true},
        {"system proxy mode", true, true, false},
        {"adapter mode", false, true, true},
        {"a missing tun object is created", true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The key is removed each round so a setting from an earlier case cannot carry over.
        LocalStorage::remove(StorageKey::isUseProxy);
        if (c.isUseProxy)
            LocalStorage::setBool(StorageKey::isUseProxy, *c.isUseProxy);
        Json config = serviceConfigJson();
        if (!c.serviceSendsTun)
            config.erase("tun");
        cacheAnswers(config);

        const Json tun = buildAndRead()["tun"];
        ASSERT_TRUE(tun.is_object());
        EXPECT_EQ(tun["enable"], c.expectedEnable);
        EXPECT_EQ(tun["auto-detect-interface"], false);
        // auto-route comes only from the service, so a tun object created by the build has it
        // null.
        EXPECT_EQ(tun["auto-route"], c.serviceSendsTun ? Json(true) : Json(nullptr));
        // The cached answer keeps what was written, for later builds.
        ASSERT_TRUE(ConnectUtils::currentPickUpPointConfig->tun.has_value());
        EXPECT_EQ(ConnectUtils::currentPickUpPointConfig->tun->enable, c.expectedEnable);
        EXPECT_EQ(ConnectUtils::currentPickUpPointConfig->tun->autoDetectInterface, false);
    }
}

TEST_F(JsonForm, AFailedInterfaceLookupIsReportedAndWritesAnEmptyName)
{
    usePlatform(PlatformKind::MacOS); // Windows drops usage events
    cacheAnswers(serviceConfigJson());
    struct Case {
        const char *what;
        std::function<Task<QString>()> hook;
        std::string expected;
        const char *logged; // nullptr: the lookup succeeded
    };
    const Case cases[] = {
        {"the platform client answers", []() -> Task<QString> { co_return QStringLiteral("en0"); }, "en0", nullptr},
        {"no platform client", {}, "", "no platform client"},
        {"the lookup throws",
         []() -> Task<QString> {
             // The co_return makes the lambda a coroutine, so the exception is kept in its task
             // and thrown when the build awaits it, not at the call.
             throw std::runtime_error("adapter query failed");
             co_return QString();
         },
         "", "adapter query failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, so the event count covers only this build.
        RecordingAnalytics *analytics = RecordingAnalytics::install();
        ConnectUtils::defaultInterfaceName = c.hook;
        const qsizetype logBefore = operationLogText().size();

        EXPECT_EQ(buildAndRead()["interface-name"], c.expected);
        const QString log = operationLogText().mid(logBefore);
        const QString failureLine = QStringLiteral("获取网卡名称失败");
        if (c.logged) {
            EXPECT_TRUE(log.contains(failureLine));
            EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged)));
            // A failure gives exactly one event, named "test", whose getDefaultInterface value is
            // the same failure line as in the log.
            ASSERT_EQ(analytics->events.size(), 1);
            EXPECT_EQ(analytics->events[0].first, QStringLiteral("test"));
            EXPECT_EQ(analytics->events[0].second.value(QStringLiteral("getDefaultInterface")).toString(), failureLine);
        } else {
            EXPECT_FALSE(log.contains(failureLine));
            EXPECT_TRUE(analytics->events.isEmpty());
        }
    }
}

TEST_F(JsonForm, OtherPlatformsLeaveInterfaceAndTunNullAndCanKeepThePasswordPlain)
{
    cacheAnswers(serviceConfigJson());
    for (const auto kind : {PlatformKind::Linux, PlatformKind::Android}) {
        usePlatform(kind);
        // transConfigOld returns the text without writing a file; with false the password is left
        // as the plain token.
        const Json file = Json::parse(waitFor(ConnectUtils::transConfigOld(ConnectType::smart(), false)).toStdString());
        EXPECT_TRUE(file["interface-name"].is_null());
        EXPECT_TRUE(file["tun"].is_null());
        EXPECT_EQ(file["proxies"][0]["password"], "token-123");
        // contains() tells a key present with a null value from a missing key, which is_null()
        // alone cannot do.
        EXPECT_TRUE(file.contains("interface-name")); // present as null, in its place
    }
}

TEST_F(JsonForm, AbsentServiceValuesAreNull)
{
    usePlatform(PlatformKind::Windows);
    Json config = serviceConfigJson();
    config.erase("dns");
    config.erase("socks-port");
    config.erase("log-level");
    config["proxies"][0].erase("smux");
    config["proxies"][0].erase("router-level");
    cacheAnswers(config);
    const Json file = buildAndRead();
    // A missing socks-port is written as 0, while a missing log-level is written as null.
    EXPECT_EQ(file["socks-port"], 0);
    EXPECT_TRUE(file["log-level"].is_null());
    // Without a dns answer the object still has its six keys, each null.
    EXPECT_EQ(file["dns"].size(), 6u);
    for (const auto &[key, value] : file["dns"].items())
        EXPECT_TRUE(value.is_null()) << key;
    EXPECT_TRUE(file["proxies"][0]["smux"].is_null());
    EXPECT_TRUE(file["proxies"][0]["router-level"].is_null());
    // pingPort from the service is never copied into the file.
    EXPECT_FALSE(file["proxies"][0].contains("pingPort"));
}
