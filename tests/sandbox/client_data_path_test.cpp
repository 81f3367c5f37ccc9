// A real data path through the stand-ins: the client signs in to the service
// stand-in, builds its core's configuration with its own code from the
// answers for the demo account, starts the stand-in core as it starts the
// Windows core (proxy mode, simulated system layer), and requests made
// through the core's mixed port then go where the demo rules send them:
// through the exit relay, directly, or nowhere.

#include "config/path_constant.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "connection/windows/windows_core_control.h"
#include "global/global_state.h"
#include "network/request/group_rule_api.h"
#include "network/request/pick_up_point_api.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "platform/windows/win32/simulated/simulated_api.h"
#include "platform/windows/windows_system.h"
#include "sandbox_seed.h"
#include "session/user_utils.h"
#include "support/service_fixture.h"
#include "tools/device_utils.h"
#include "tools/local_storage/local_storage.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

namespace {

quint16 freePort()
{
    // Listening on port 0 lets the system choose an unused port. The probe is destroyed on return,
    // which releases the port so the core can bind it. If listen fails, the function returns 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// status stays 0 when the reply carries no HTTP status, for example when no answer arrived.
struct Fetched {
    int status = 0;
    QByteArray body;
};

class ClientDataPathTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // Cached service responses and the device cache are cleared so each test builds everything
        // from its own sign-in.
        ConnectUtils::clearCachedResponses();
        DeviceUtils::resetCacheForTesting();
        // Each request that reaches the local web server increments m_webHits; tests compare it
        // before and after a request to see whether the request got through.
        m_web.route(QStringLiteral("/"), [this] {
            ++m_webHits;
            return QStringLiteral("hello from the local web server");
        });
        // listen returns 0 on failure, and the assertion then ends SetUp.
        m_webPort = quint16(m_web.listen(QHostAddress::LocalHost, 0));
        ASSERT_NE(m_webPort, 0);
    }

    void TearDown() override
    {
        // m_api is set only once connectThroughTheStandIns has reached the simulated layer; this
        // call stops the child processes started through that layer.
        if (m_api)
            m_api->terminateAllChildren();
        ConnectUtils::clearCachedResponses();
        // These lines undo what the connect sequence changed: the interface-name hook, the current
        // platform, and the native bridge built for that platform.
        ConnectUtils::defaultInterfaceName = {};
        Platform::setCurrent(PlatformKind::Linux);
        PlatformNativeUtils::init();
        ServiceTest::TearDown();
    }

    // The connect sequence's steps for the demo account: sign in, the
    // service's answers for CN, the configuration file, the core in proxy mode.
    void connectThroughTheStandIns()
    {
        // The assets directory sits under the temporary path, so windowsExeFilePath and the
        // configuration directory both resolve inside it.
        const QString assets = tempPath(QStringLiteral("Program Files/Trevo/data"));
        PathConstant::setAssetsDirForTesting(assets);
        PathConstant::initWith(assets + QStringLiteral("/.config/trevo"));
        ASSERT_TRUE(QDir().mkpath(configDir()));
        waitFor(LocalStorage::init());

        // A free mixed port instead of the demo's fixed one, so runs side by side never meet.
        m_mixedPort = freePort();
        // The port is written into the service's CN configuration before it is fetched, so the
        // generated configuration and fetchThroughCore both use the same port.
        server.state().content.pickUpConfigs[QStringLiteral("CN")]["mixed-port"] = m_mixedPort;
        ASSERT_TRUE(signIn());
        const auto config = waitFor(PickUpPointApi::instance().getPickUpPointConfigAsync(QStringLiteral("CN")));
        const auto rules = waitFor(GroupRuleApi::instance().getRuleListAsync(QStringLiteral("CN")));
        ASSERT_TRUE(config && rules);
        // Both answers are stored as the current pick-up point and rule set before handleConfig
        // builds the configuration from them.
        ConnectUtils::currentPickUpPointConfig = config;
        ConnectUtils::currentGroupRule = rules;

        // The platform is switched to Windows and the bridge is reinitialised before handleConfig,
        // so the configuration is built as the Windows client builds it. The interface hook
        // answers "Ethernet" instead of asking the system.
        Platform::setCurrent(PlatformKind::Windows);
        PlatformNativeUtils::init();
        ConnectUtils::defaultInterfaceName = []() -> Task<QString> { co_return QStringLiteral("Ethernet"); };
        ASSERT_TRUE(waitFor(ConnectUtils::handleConfig(ConnectType::smart())));

        const QString core = PathConstant::windowsExeFilePath();
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TREVO_STANDIN_CORE"), core));
        QFile::setPermissions(core, QFile::permissions(core) | QFile::ExeOwner);
        // The simulated layer keeps its registry, its adapter table and its desktop folder in
        // files under the temporary path.
        win32::SimulatedApi::Options options;
        options.registryFile = tempPath(QStringLiteral("registry.json")).toStdString();
        options.adapterTableFile = tempPath(QStringLiteral("adapters.tsv")).toStdString();
        options.desktopFolder = tempPath(QStringLiteral("Desktop")).toStdWString();
        auto api = std::make_unique<win32::SimulatedApi>(options);
        // Raw pointers are kept before ownership moves away, so TearDown can reach the API and the
        // test can start the control.
        m_api = api.get();
        WindowsSystem::setInstance(std::make_unique<WindowsSystem>(std::move(api)));
        auto control = std::make_unique<WindowsCoreControl>();
        WindowsCoreControl *started = control.get();
        CoreControl::setInstanceForTesting(std::move(control));

        // Proxy mode is switched on and the start is made from the connecting state. Success is
        // judged by isConnected, and the operation log is printed on failure.
        LocalStorage::setBool(StorageKey::isUseProxy, true);
        GlobalState::instance().connectState = ConnectState::connecting();
        waitFor(started->startConnect());
        ASSERT_TRUE(GlobalState::instance().isConnected()) << operationLogText().toStdString();
    }

    // GET `host`:<web port>/ through the core's mixed port.
    Fetched fetchThroughCore(const QString &host)
    {
        QNetworkAccessManager manager;
        // Every request goes through the core's mixed port as an HTTP proxy. The host name stays
        // in the URL, so the core can match it against the domain rules.
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_mixedPort));
        std::unique_ptr<QNetworkReply> reply(
            manager.get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(m_webPort)))));
        // The wait lasts up to 15 seconds. After a timeout the failure is recorded, but the
        // reply's current status and body are still returned.
        if (!spinUntil([&] { return reply->isFinished(); }, 15000))
            ADD_FAILURE() << "no answer through the core for " << host.toStdString();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    // The core's last decision (core-routes.jsonl beside its configuration).
    QJsonObject lastRoute() const
    {
        QFile file(configDir() + QStringLiteral("/core-routes.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // trimmed drops the trailing newline, so the last element is the newest record. If the
        // file is empty, the single empty line does not parse and the result is an empty object.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object();
    }

    QHttpServer m_web;
    quint16 m_webPort = 0;
    int m_webHits = 0;
    quint16 m_mixedPort = 0;
    win32::SimulatedApi *m_api = nullptr;
};

} // namespace

TEST_F(ClientDataPathTest, RequestsGoThroughTheRelayDirectlyOrNowhereAsTheDemoRulesSay)
{
    ASSERT_NO_FATAL_FAILURE(connectThroughTheStandIns());

    struct Case {
        const char *host;
        int status;
        const char *rule;
        const char *route;
        bool viaRelay;
    };
    const Case cases[] = {
        {"relay.sandbox.test", 200, "DOMAIN-SUFFIX,relay.sandbox.test,entry-main", "proxy", true},
        {"direct.sandbox.test", 200, "DOMAIN-SUFFIX,direct.sandbox.test,DIRECT", "DIRECT", false},
        // No rule names it: the service's final rule sends it to the chosen exit.
        {"other.sandbox.test", 200, "MATCH,smart", "proxy", true},
        {"reject.sandbox.test", 403, "DOMAIN-SUFFIX,reject.sandbox.test,REJECT", "REJECT", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        // The relay journal is cleared and the hit count is saved for each case, so the checks
        // cover only this request.
        server.relay().clearJournal();
        const int hitsBefore = m_webHits;
        const Fetched fetched = fetchThroughCore(QString::fromLatin1(c.host));
        EXPECT_EQ(fetched.status, c.status);
        // Only the 200 rows reach the web server, once each; the rejected host never reaches it.
        EXPECT_EQ(m_webHits - hitsBefore, c.status == 200 ? 1 : 0);
        if (c.status == 200) {
            EXPECT_EQ(fetched.body, "hello from the local web server");
        }

        const QJsonObject route = lastRoute();
        EXPECT_EQ(route.value(QStringLiteral("host")).toString(), QString::fromLatin1(c.host));
        EXPECT_EQ(route.value(QStringLiteral("port")).toInt(), m_webPort);
        EXPECT_EQ(route.value(QStringLiteral("rule")).toString(), QString::fromLatin1(c.rule));
        EXPECT_EQ(route.value(QStringLiteral("route")).toString(), QString::fromLatin1(c.route));

        const auto journal = server.relay().journal();
        if (c.viaRelay) {
            // A relayed request leaves exactly one journal entry, which records the host, the port
            // and the demo account's UUID.
            ASSERT_EQ(journal.size(), 1);
            EXPECT_EQ(journal[0].verdict, QStringLiteral("relayed"));
            EXPECT_EQ(journal[0].host, QString::fromLatin1(c.host));
            EXPECT_EQ(journal[0].port, m_webPort);
            EXPECT_EQ(journal[0].userUuid, sandbox_demo::uuid);
        } else {
            EXPECT_TRUE(journal.isEmpty()) << "the relay saw " << journal.value(0).host.toStdString();
        }
    }
}

TEST_F(ClientDataPathTest, TheRelayRefusesTheTokenOfAnEndedSession)
{
    ASSERT_NO_FATAL_FAILURE(connectThroughTheStandIns());
    // The session token is expired on the service after the core has started with its
    // configuration. The relay then refuses with 407, the core answers the client with 502, and
    // the web server is never reached.
    ASSERT_TRUE(server.expireToken(UserUtils::getToken()));

    const Fetched fetched = fetchThroughCore(QStringLiteral("relay.sandbox.test"));
    EXPECT_EQ(fetched.status, 502);
    EXPECT_EQ(m_webHits, 0);
    EXPECT_EQ(lastRoute().value(QStringLiteral("outcome")).toString(), QStringLiteral("relay answered 407"));
    const auto journal = server.relay().journal();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal[0].verdict, QStringLiteral("refused"));
    EXPECT_EQ(journal[0].reason, QStringLiteral("the session has ended"));
}
