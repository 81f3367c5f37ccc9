/*
 * Runs the whole config build against the service fixture. The test signs in, fetches the
 * pick-up-point config and the rule list for a country, puts both into ConnectUtils' caches, and
 * then has handleConfig write the file for Windows. The written JSON is compared with the cached
 * answers: mixed port, proxy count, each proxy's name, decrypted password and router id, and the
 * place of the company rules. SetUp and TearDown clear the cached answers, and TearDown also puts
 * back the Linux platform and the interface provider, so later tests do not inherit the Windows
 * setup.
 */
#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "network/request/group_rule_api.h"
#include "network/request/pick_up_point_api.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "session/user_utils.h"
#include "support/service_fixture.h"
#include "tools/device_utils.h"
#include "tools/encrypt_utils.h"
#include "tools/file_utils.h"

#include <algorithm>

namespace {
// The builder fed with what the stand-in service answers for a signed-in user.
class ConfigFromService : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // Clears the device utilities' cache, so values cached by an earlier test are not used
        // here.
        DeviceUtils::resetCacheForTesting();
        ConnectUtils::clearCachedResponses();
    }
    void TearDown() override
    {
        ConnectUtils::clearCachedResponses();
        // Resets the interface-name provider the test replaces, then sets Linux and runs
        // PlatformNativeUtils::init again, so the native utilities match the restored platform.
        ConnectUtils::defaultInterfaceName = {};
        Platform::setCurrent(PlatformKind::Linux);
        PlatformNativeUtils::init();
        ServiceTest::TearDown();
    }
    void fetchAnswers(const QString &country)
    {
        const auto config = waitFor(PickUpPointApi::instance().getPickUpPointConfigAsync(country));
        const auto rules = waitFor(GroupRuleApi::instance().getRuleListAsync(country));
        // The ASSERT here only leaves this helper, so the caller wraps it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(config && rules);
        ConnectUtils::currentPickUpPointConfig = config;
        ConnectUtils::currentGroupRule = rules;
    }
};
} // namespace

TEST_F(ConfigFromService, WindowsFileCarriesTheServicesProxiesAndRules)
{
    ASSERT_TRUE(signIn());
    ASSERT_NO_FATAL_FAILURE(fetchAnswers(QStringLiteral("CN")));
    Platform::setCurrent(PlatformKind::Windows);
    PlatformNativeUtils::init();
    // handleConfig gets the interface name by awaiting this coroutine; TearDown resets it.
    ConnectUtils::defaultInterfaceName = []() -> Task<QString> { co_return QStringLiteral("Ethernet"); };

    ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::smart())));
    const Json file = Json::parse(FileUtils::readFile(PathConstant::configFilePath()).toStdString());
    const auto &service = *ConnectUtils::currentPickUpPointConfig;
    EXPECT_EQ(file["mixed-port"], *service.mixedPort);
    ASSERT_EQ(file["proxies"].size(), size_t(service.proxies->size()));

    const auto &user = UserUtils::userModule().value();
    ASSERT_TRUE(user.has_value());
    for (qsizetype i = 0; i < service.proxies->size(); ++i) {
        const Json &proxy = file["proxies"][size_t(i)];
        const auto &sent = service.proxies->at(i);
        EXPECT_EQ(proxy["name"], sent.name->toStdString());
        // The Windows file holds the password AES-encrypted; decrypting it must give the sign-in
        // token. The TOML form keeps the token plain.
        EXPECT_EQ(EncryptUtils::aesDecrypt(QString::fromStdString(proxy["password"].get<std::string>())),
                  UserUtils::getToken());
        // A default proxy takes the user's router name (empty if the user has none); every other
        // proxy keeps the routerId the service sent.
        const QString expectedRouter = sent.isDefault.value_or(false) ? user->routerName.value_or(QString())
                                                                      : sent.routerId.value_or(QString());
        EXPECT_EQ(proxy["router-id"], expectedRouter.toStdString());
    }

    // The company rules sit before the first GEO rule of the default list.
    const QStringList rules = ConnectUtils::handleRules(ConnectType::smart());
    EXPECT_EQ(file["rules"].size(), size_t(rules.size()));
    const QStringList company = ConnectUtils::currentGroupRule->companyRule.value_or(QStringList());
    ASSERT_FALSE(company.isEmpty());
    // If the company rules form one block just before the first GEO rule, their first index plus
    // their count equals that GEO rule's index. For example, two company rules at index 1 put the
    // first GEO rule at index 3.
    const qsizetype companyAt = rules.indexOf(company.first());
    const auto geo = std::find_if(rules.begin(), rules.end(), [](const QString &r) { return r.startsWith(QStringLiteral("GEO")); });
    ASSERT_NE(geo, rules.end());
    const qsizetype firstGeo = geo - rules.begin();
    EXPECT_GE(companyAt, 0);
    EXPECT_EQ(companyAt + company.size(), firstGeo);
}
