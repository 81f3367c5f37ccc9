// Adapter mode, network changes and the start-up steps of the Windows
// variant, on the simulated system layer with the stand-in core.

#include "connection/windows/windows_network_watch.h"
#include "connection/windows/windows_startup.h"
#include "connection/windows_core_fixture.h"
#include "internationalization/message.h"
#include "platform/windows/windows_dns_utils.h"
#include "tools/toast_utils.h"

namespace {
using WindowsAdapterModeTest = WindowsCoreTest;

// Core-control settings under which the core reports an adapter named trevo with index 17 after
// the given delay.
QJsonObject adapterAfter(int ms)
{
    return {{QStringLiteral("adapter"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("trevo")}, {QStringLiteral("index"), 17},
                         {QStringLiteral("afterMs"), ms}}}};
}

int netshRuns(win32::SimulatedApi &api)
{
    // Counts process starts in the simulated journal whose command line carries the DNS arguments,
    // that is, the netsh runs.
    int runs = 0;
    for (const auto &start : api.startJournal())
        runs += QString::fromStdWString(start.commandLine).contains(WindowsDnsUtils::dnsCommandArguments()) ? 1 : 0;
    return runs;
}
} // namespace

TEST_F(WindowsAdapterModeTest, TheAdapterSetsItsDnsAndConnects)
{
    struct Case {
        const char *name;
        std::uint32_t netshExitCode;
        bool dnsSetLine;
    };
    // The connection succeeds whatever netsh returns; only exit code 0 logs the DNS-set line.
    for (const Case &c : {Case{"netsh succeeds", 0, true}, Case{"netsh fails", 1, false}}) {
        SCOPED_TRACE(c.name);
        win32::SimulatedFaults faults;
        faults.netshExitCode = c.netshExitCode;
        m_api->setFaults(faults);
        setCoreControl(adapterAfter(300));
        startConnected(false);
        EXPECT_TRUE(global().isConnected()) << operationLogText().toStdString();
        EXPECT_EQ(netshRuns(*m_api), 1);
        const QString log = operationLogText();
        EXPECT_TRUE(log.contains(QStringLiteral("适配器index：17")));
        EXPECT_TRUE(log.contains(QStringLiteral("setDNS: netsh exit code %1").arg(c.netshExitCode)));
        EXPECT_EQ(log.contains(QStringLiteral("设置dns成功")), c.dnsSetLine);
        EXPECT_EQ(proxyEnable(), std::nullopt) << "adapter mode leaves the system proxy alone";
        EXPECT_TRUE(waitFor(m_control->closeConnect()));
        global().connectState = ConnectState::unConnected();
        QFile::remove(PathConstant::operationLogPath());
        // A new system layer on the same registry file starts with empty journals, so each case
        // counts one netsh run.
        useSystem(tempPath(QStringLiteral("registry.json"))); // fresh journals
    }
}

TEST_F(WindowsAdapterModeTest, NoAdapterWithinTheBoundFailsCleanly)
{
    // No adapter setting, so no adapter appears in time: the start fails, no core remains and
    // netsh never runs.
    startConnected(false);
    EXPECT_TRUE(global().isUnConnected());
    EXPECT_TRUE(ToastUtils::instance().texts().contains(Messages::tr(QStringLiteral("connectFail"))));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("适配器index：null")));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("adapter did not come up in time")));
    EXPECT_TRUE(runningCores().isEmpty());
    EXPECT_EQ(netshRuns(*m_api), 0);
}

TEST_F(WindowsAdapterModeTest, ANetworkChangeSetsTheDnsOnlyWhileAnAdapterStartWaits)
{
    // Connected already: the adapter is found and nothing is run.
    setCoreControl(adapterAfter(0));
    startConnected(false);
    ASSERT_TRUE(global().isConnected());
    const int runs = netshRuns(*m_api);
    // While connected, refreshDns only logs and runs nothing.
    waitFor(m_control->refreshDns());
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("目前是已加速状态，无需设置dns")));
    EXPECT_EQ(netshRuns(*m_api), runs);
    EXPECT_TRUE(global().isConnected());

    // No adapter and no start: only the index line, the state stays.
    EXPECT_TRUE(waitFor(m_control->closeConnect()));
    global().connectState = ConnectState::unConnected();
    QFile::remove(PathConstant::operationLogPath());
    // After the stop, refreshDns logs one null index line and changes neither the state nor the
    // netsh count.
    waitFor(m_control->refreshDns());
    EXPECT_EQ(operationLogText().count(QStringLiteral("适配器index：null")), 1);
    EXPECT_TRUE(global().isUnConnected());
    EXPECT_EQ(netshRuns(*m_api), runs);
}

TEST_F(WindowsAdapterModeTest, TwoNetworkChangesWithinTheSettleTimeFireOneTimer)
{
    WindowsNetworkWatch &watch = WindowsNetworkWatch::instance();
    // 400 ms settle time; the second change comes after 100 ms, within it, cancels the first
    // timer, so one timer runs with ethernet.
    watch.setSettleMsForTesting(400);
    watch.onNetworkChanged(QStringLiteral("wifi"));
    drainEvents(100);
    watch.onNetworkChanged(QStringLiteral("ethernet"));
    ASSERT_TRUE(spinUntil([&] { return !watch.hasPendingTimer(); }, 3000));
    // Waits 600 ms, longer than the settle time, so a second timer firing would show in the log.
    drainEvents(600);
    const QString log = operationLogText();
    EXPECT_EQ(log.count(QStringLiteral("网络发生变化：")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("网络发生变化：wifi---")));
    EXPECT_EQ(log.count(QStringLiteral("取消定时任务---")), 1);
    EXPECT_EQ(log.count(QStringLiteral("定时任务执行---")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("curConnectivityResult----ethernet")));
    EXPECT_FALSE(log.contains(QStringLiteral("curConnectivityResult----wifi")));
}

TEST_F(WindowsAdapterModeTest, StartUpEndsAnEarlierRunsCoreAndGivesBackItsProxy)
{
    // An earlier client was killed while connected: its core still runs and
    // the proxy still points at it.
    setUsersProxy(1, QStringLiteral("corp-proxy:8080"));
    startConnected(true);
    ASSERT_TRUE(global().isConnected());
    // Dropping the instance without closeConnect leaves the core running and the proxy in place,
    // as a killed client would.
    CoreControl::setInstanceForTesting(nullptr); // gone without a stop
    m_control = nullptr;
    ASSERT_EQ(runningCores().size(), 1);

    // The next start (the same system: its registry and its processes).
    waitFor(WindowsStartup::run());
    EXPECT_TRUE(spinUntil([&] { return runningCores().isEmpty(); }, 3000));
    EXPECT_EQ(proxyEnable(), 1u);
    EXPECT_EQ(proxyServer(), QStringLiteral("corp-proxy:8080"));
    EXPECT_FALSE(WindowsRegUtils::isProxyOurs());
    EXPECT_TRUE(QFile::exists(tempPath(QStringLiteral("Desktop/Trevo.lnk"))));
}
