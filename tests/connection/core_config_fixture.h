/*
 * Stages the shared static state that ConnectUtils reads when it builds. SetUp runs the base
 * fixture, loads the environment, initialises LocalStorage, installs the fake native side, and
 * clears the cached answers and the interface hook. It then selects Linux and signs in. TearDown
 * clears the same statics and restores Linux and the device information before the base teardown,
 * so no platform, hook or answer carries into the next test. Tests stage a build with usePlatform,
 * cacheAnswers and storeLocation, usually starting from a copy of serviceConfigJson that they
 * alter.
 */
#pragma once
// Fixture of the core configuration tests: a signed-in user, a fresh store,
// the cached service answers decoded from JSON fixtures, a chosen platform
// and a fake native side answering the device questions of the mobile and
// macOS variants.

#include "app_config.h"
#include "connection/connect_utils.h"
#include "platform/channel_utils.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "session/user_utils.h"
#include "support/test_support.h"
#include "tools/device_utils.h"
#include "tools/local_storage/local_storage.h"
#include "platform/device_info.h"

#include <QStringList>

class CoreConfigTest : public TrevoTest {
protected:
    void SetUp() override
    {
        TrevoTest::SetUp();
        AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
        waitFor(LocalStorage::init());
        // The lambda reads systemVersion and iosOnMac only when it is called, so a test may change
        // them after SetUp; any other method gets a null QVariant.
        ChannelUtils::setNativeSide([this](QString method, QVariant) -> Task<QVariant> {
            if (method == QLatin1String("getDeviceBrand"))
                co_return QStringLiteral("Pixel");
            if (method == QLatin1String("getDeviceOs"))
                co_return systemVersion;
            if (method == QLatin1String("isiOSAppOnMac"))
                co_return iosOnMac;
            co_return QVariant();
        });
        ConnectUtils::clearCachedResponses();
        // An empty hook by default; tests that need an interface name install their own.
        ConnectUtils::defaultInterfaceName = {};
        usePlatform(PlatformKind::Linux);
        signInAs(QStringLiteral("token-123"), QStringLiteral("router-user"));
    }

    void TearDown() override
    {
        ConnectUtils::clearCachedResponses();
        ConnectUtils::defaultInterfaceName = {};
        ChannelUtils::setNativeSide({});
        usePlatform(PlatformKind::Linux);
        DeviceInfo::setForTesting(std::nullopt);
        TrevoTest::TearDown();
    }

    void usePlatform(PlatformKind kind)
    {
        // Phones read their system version from the device information.
        DeviceInfo phone;
        phone.brand = QStringLiteral("Pixel");
        phone.systemVersion = systemVersion;
        phone.osRelease = systemVersion;
        DeviceInfo::setForTesting(phone);
        Platform::setCurrent(kind);
        PlatformNativeUtils::init();
        // The device cache is reset after the platform and device information change, so later
        // lookups start from what was just set.
        DeviceUtils::resetCacheForTesting();
    }

    static void signInAs(const QString &token, const std::optional<QString> &routerName)
    {
        UserInfoResponseData user;
        user.token = token;
        // routerName is optional; the JSON test expects the default proxy's router-id to become
        // this name.
        user.routerName = routerName;
        user.uuid = QStringLiteral("uuid-1");
        UserUtils::userModule().resetForTesting(user);
    }

    static Json proxyJson(const char *name, const char *routerId, bool isDefault)
    {
        // port and pingPort are text while router-level and the smux counts are numbers, which
        // lets the JSON test see which are written as text. The password differs from the token,
        // so a built file holding the token shows that the build replaced it.
        return Json{{"name", name},
                    {"server", std::string(name) + ".example"},
                    {"sni", std::string(name) + ".example"},
                    {"udp", true},
                    {"password", "not-the-token"},
                    {"router-id", routerId},
                    {"source", "smart"},
                    {"port", "443"},
                    {"pingPort", "8443"},
                    {"type", "trojan"},
                    {"skip-cert-verify", false},
                    {"smux", {{"enable", true}, {"concurrency", 8}, {"idle-timeout", 60}}},
                    {"alpn", {"h2", "http/1.1"}},
                    {"router-level", 2},
                    {"is-default", isDefault}};
    }

    // A service answer with two proxies of which the second is the default.
    static Json serviceConfigJson()
    {
        // Only entry-b is the default, so only its router-id is expected to change to the user's
        // router name.
        return Json{{"proxies", {proxyJson("entry-a", "router-a", false), proxyJson("entry-b", "router-b", true)}},
                    {"tun", {{"enable", true}, {"auto-detect-interface", true}, {"dns-hijack", true}, {"auto-route", true}}},
                    {"mode", "rule"},
                    {"dns",
                     {{"default-nameserver", {"1.1.1.1"}},
                      {"enhanced-mode", "fake-ip"},
                      {"listen", "0.0.0.0:1053"},
                      {"enable", true},
                      {"nameserver", {"https://dns.example/dns-query"}},
                      {"fake-ip-range", "198.18.0.1/16"}}},
                    {"mixed-port", 7890},
                    {"log-level", "info"},
                    {"external-controller", "127.0.0.1:9090"},
                    {"socks-port", 7891},
                    {"speedTestConfig", {{"uploadFileSize", 1}, {"downloadFileSize", 2}, {"pingTimes", 3}}},
                    {"securityDns", {"1.1.1.1"}}};
    }

    static void cacheAnswers(const Json &config, const QStringList &defaultRules = {},
                             const QStringList &companyRules = {})
    {
        // The answer is decoded into the static the build reads; failure tests pass a spoiled copy
        // here to inject bad values.
        ConnectUtils::currentPickUpPointConfig = PickUpPointConfigResponseData::fromJson(config);
        GroupRuleResponseData rules;
        rules.defaultRule = defaultRules;
        rules.companyRule = companyRules;
        ConnectUtils::currentGroupRule = rules;
    }

    static void storeLocation(const char *zNodeCode, const char *routerName)
    {
        DropOffPointsResponseArray location;
        // A null pointer leaves that field unset, so a saved location can lack its node code or
        // its router name.
        if (zNodeCode)
            location.ZNodeCode = QString::fromUtf8(zNodeCode);
        if (routerName)
            location.routerName = QString::fromUtf8(routerName);
        location.country = QStringLiteral("Japan");
        location.city = QStringLiteral("Tokyo");
        ConnectUtils::saveSelectedLocation(location);
    }

    // Used by both the device information and the native getDeviceOs answer.
    QString systemVersion = QStringLiteral("16.2");
    bool iosOnMac = false;
};
