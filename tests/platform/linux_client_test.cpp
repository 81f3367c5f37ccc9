// The Linux platform client: the default interface from the routing table
// and the interface names that betray another VPN.

#include "platform/client/client_manager.h"
#include "platform/linux/linux_client.h"
#include "platform/linux/linux_interfaces.h"
#include "platform/linux/linux_routes.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "tools/file_utils.h"

namespace {
// Header row of the routing table text; every case's lines are parsed after it.
const QString kHeader = QStringLiteral("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");

// One tab-separated route line. Only iface, destination, flags, metric and mask vary; the gateway
// and counters stay fixed.
QString route(const char *iface, const char *destination, const char *flags, int metric, const char *mask = "00000000")
{
    return QStringLiteral("%1\t%2\t0102A8C0\t%3\t0\t0\t%4\t%5\t0\t0\t0\n")
        .arg(QString::fromLatin1(iface), QString::fromLatin1(destination), QString::fromLatin1(flags))
        .arg(metric)
        .arg(QString::fromLatin1(mask));
}

// TearDown clears the routing-table override so later tests read the default path again.
class LinuxClientTest : public TrevoTest {
protected:
    void TearDown() override
    {
        LinuxClient::setRouteTableForTesting({});
        TrevoTest::TearDown();
    }
};
} // namespace

TEST_F(LinuxClientTest, TheDefaultInterfaceIsTheDefaultRouteWithTheLowestMetric)
{
    struct Case {
        const char *name;
        QString table;
        std::optional<QString> expected;
    };
    // Trace of the first case: wlan0 (metric 600) and eth0 (100) are both default routes, so eth0
    // wins, and the third line has a non-zero destination. In the third case tun0 has the lower
    // metric 0, yet enp3s0 is chosen, so tun0's flags 0002 exclude it.
    const Case cases[] = {
        {"wired before wireless", route("wlan0", "00000000", "0003", 600) + route("eth0", "00000000", "0003", 100)
                                      + route("eth0", "0002A8C0", "0001", 100, "00FFFFFF"),
         QStringLiteral("eth0")},
        {"a network route is not the default", route("eth0", "0002A8C0", "0001", 0, "00FFFFFF"), std::nullopt},
        {"a route that is down does not count", route("tun0", "00000000", "0002", 0) + route("enp3s0", "00000000", "0003", 50),
         QStringLiteral("enp3s0")},
        {"a default destination with a mask is not the default", route("wg0", "00000000", "0001", 0, "000000FF"), std::nullopt},
        {"a cut line is skipped", QStringLiteral("eth1\t00000000\t0003\n") + route("eth0", "00000000", "0003", 0),
         QStringLiteral("eth0")},
        {"no routes", QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinuxRoutes::defaultInterface(kHeader + c.table), c.expected) << c.name;
}

TEST_F(LinuxClientTest, TheClientReadsTheRoutingTableAndFailsWithoutADefaultRoute)
{
    Platform::setCurrent(PlatformKind::Linux);
    ClientManager::init();
    const QString table = tempPath(QStringLiteral("route"));
    LinuxClient::setRouteTableForTesting(table);
    FileUtils::writeFile(kHeader + route("wlp2s0", "00000000", "0003", 600), table);
    // The file holds a single default route, so its interface is the answer.
    EXPECT_EQ(waitFor(ClientManager::client().getDefaultInterfaceName()), QStringLiteral("wlp2s0"));

    FileUtils::writeFile(kHeader, table);
    // A table without a default route and a missing file both make the request fail with
    // std::runtime_error.
    EXPECT_THROW(waitFor(ClientManager::client().getDefaultInterfaceName()), std::runtime_error);
    LinuxClient::setRouteTableForTesting(tempPath(QStringLiteral("missing")));
    EXPECT_THROW(waitFor(ClientManager::client().getDefaultInterfaceName()), std::runtime_error);
}

TEST_F(LinuxClientTest, OtherVpnsAreTheTunnelInterfacesThatAreUp)
{
    struct Case {
        LinuxInterfaces::Interface interface;
        bool otherVpn;
    };
    // Matching is by name prefix and is case-sensitive. Names starting with tun, wg or ppp count
    // only when up; mytun0, TUN0 and other names do not. tun9, passed as the client's own, is
    // excluded, and the lo entry added to every list never counts.
    const Case cases[] = {
        {{"tun0", true}, true},     {{"wg0", true}, true},       {{"ppp0", true}, true},
        {{"wg-home", true}, true},  {{"tun0", false}, false},    {{"eth0", true}, false},
        {{"lo", true}, false},      {{"mytun0", true}, false},   {{"TUN0", true}, false},
        {{"docker0", true}, false}, {{"tun9", true}, false}, // the one passed as our own
    };
    for (const Case &c : cases) {
        const QStringList found = LinuxInterfaces::otherVpnInterfaces({{"lo", true}, c.interface}, QStringLiteral("tun9"));
        EXPECT_EQ(found, c.otherVpn ? QStringList{c.interface.name} : QStringList{})
            << c.interface.name.toStdString() << (c.interface.up ? " up" : " down");
    }

    // The Linux variant has a client now: the question is answered, not refused.
    Platform::setCurrent(PlatformKind::Linux);
    ClientManager::init();
    QStringList mine;
    // On the machine running the test the list may be empty; any name found must still start with
    // one of the three prefixes.
    ASSERT_NO_THROW(mine = ClientManager::client().getOtherVpnList());
    for (const QString &name : mine)
        EXPECT_TRUE(name.startsWith("tun") || name.startsWith("wg") || name.startsWith("ppp")) << name.toStdString();
}
