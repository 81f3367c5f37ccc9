/*
 * Tests local port choice: NetworkUtils' free-port check and random available ports, Android's
 * getPorts and getSocksPort moving only the ports that are taken into the random range, the
 * generated core configuration carrying the moved port, and every other platform keeping the ports
 * as sent. Ports are taken by listeners the fixture keeps in held until cleared or the fixture
 * ends; freePort releases its listener at once, so its port is only likely to still be free.
 */
#include "connection/core_config_fixture.h"
#include "tools/network_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>

#include <memory>

namespace {
class LocalPorts : public CoreConfigTest {
protected:
    // A port this test holds open on loopback until the case ends.
    int holdPort()
    {
        // Kept in held so the port stays taken; clearing held closes the listener.
        auto server = std::make_unique<QTcpServer>();
        EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        const int port = server->serverPort();
        held.push_back(std::move(server));
        return port;
    }
    // A port that was free a moment ago (the system chose it, then it was released).
    static int freePort()
    {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    }
    // Both bounds are inclusive.
    static bool inRandomRange(int port)
    {
        return port >= NetworkUtils::randomPortFirst && port <= NetworkUtils::randomPortLast;
    }
    std::vector<std::unique_ptr<QTcpServer>> held;
};
} // namespace

TEST_F(LocalPorts, APortIsFreeOnlyWhileNobodyListens)
{
    const int port = holdPort();
    EXPECT_FALSE(NetworkUtils::checkPortEnable(port));
    held.clear();
    EXPECT_TRUE(NetworkUtils::checkPortEnable(port));
    // 0, -1 and 65536 lie outside 1 to 65535 and count as not free.
    for (const int invalid : {0, -1, 65536})
        EXPECT_FALSE(NetworkUtils::checkPortEnable(invalid)) << invalid;
}

TEST_F(LocalPorts, AvailablePortsAreDistinctFreeAndInRange)
{
    const QList<int> ports = NetworkUtils::getAvailablePorts(5);
    ASSERT_EQ(ports.size(), 5);
    // A set of size 5 shows that no port appears twice.
    EXPECT_EQ(QSet<int>(ports.begin(), ports.end()).size(), 5);
    for (const int port : ports) {
        EXPECT_TRUE(inRandomRange(port)) << port;
        EXPECT_TRUE(NetworkUtils::checkPortEnable(port)) << port;
    }
    EXPECT_TRUE(NetworkUtils::getAvailablePorts(0).isEmpty());
}

TEST_F(LocalPorts, AndroidMovesOnlyThePortsThatAreTaken)
{
    usePlatform(PlatformKind::Android);
    struct Case {
        const char *what;
        bool defaultTaken;
        bool socksTaken;
    };
    const Case cases[] = {
        {"both free: both kept", false, false},
        {"default taken: a random port, the socks port kept", true, false},
        {"socks taken: the default kept, a random socks port", false, true},
        {"both taken: two random ports", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        held.clear();
        const int wantedDefault = c.defaultTaken ? holdPort() : freePort();
        int wantedSocks = c.socksTaken ? holdPort() : freePort();
        // Two freePort calls in a row can return the same released port, so this picks again until
        // the two differ.
        while (wantedSocks == wantedDefault) // the system may hand out a released port again
            wantedSocks = freePort();
        const auto [port, socksPort] = ConnectUtils::getPorts(wantedDefault, wantedSocks);
        EXPECT_NE(port, socksPort);
        if (c.defaultTaken)
            EXPECT_TRUE(inRandomRange(port) && port != wantedDefault) << port;
        else
            EXPECT_EQ(port, wantedDefault);
        if (c.socksTaken)
            EXPECT_TRUE(inRandomRange(socksPort) && socksPort != wantedSocks) << socksPort;
        else
            EXPECT_EQ(socksPort, wantedSocks);

        // getSocksPort alone moves the socks port exactly when it is taken.
        EXPECT_EQ(ConnectUtils::getSocksPort(wantedSocks) == wantedSocks, !c.socksTaken);
    }

    // One port cannot serve both listeners: the socks port moves.
    held.clear();
    const int same = freePort();
    const auto [port, socksPort] = ConnectUtils::getPorts(same, same);
    EXPECT_EQ(port, same);
    EXPECT_TRUE(inRandomRange(socksPort)) << socksPort;
}

TEST_F(LocalPorts, TheCoresDefaultPortHeldOnAndroidGoesToTheFile)
{
    // Holds 6789 unless another program already does; taken either way.
    QTcpServer own;
    // The listen result is ignored: if another program holds 6789 the port is taken anyway, which
    // the assert checks.
    own.listen(QHostAddress::LocalHost, 6789);
    ASSERT_FALSE(NetworkUtils::checkPortEnable(6789));
    usePlatform(PlatformKind::Android);
    Json config = serviceConfigJson();
    const int socks = freePort();
    config["socks-port"] = socks;
    cacheAnswers(config);
    const QString text = waitFor(ConnectUtils::transConfig(ConnectType::smart()));
    // The anchored pattern requires the port line to be the first line of the text.
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("^port = (\\d+)\\n")).match(text);
    ASSERT_TRUE(port.hasMatch()) << text.toStdString();
    EXPECT_NE(port.captured(1).toInt(), 6789);
    EXPECT_TRUE(inRandomRange(port.captured(1).toInt()));
    EXPECT_TRUE(text.contains(QStringLiteral("\nsocks_port = %1\n").arg(socks)));
}

TEST_F(LocalPorts, OtherPlatformsKeepThePortsAsSent)
{
    const int taken = holdPort();
    for (const auto kind : {PlatformKind::Windows, PlatformKind::MacOS, PlatformKind::IOS, PlatformKind::Linux}) {
        usePlatform(kind);
        // Even a taken port, passed for both listeners, comes back unchanged.
        EXPECT_EQ(ConnectUtils::getPorts(taken, taken), std::make_pair(taken, taken));
        EXPECT_EQ(ConnectUtils::getSocksPort(taken), taken);
    }
    usePlatform(PlatformKind::Android);
    // On Android, 0 passes through unchanged and is not replaced by a random port.
    EXPECT_EQ(ConnectUtils::getSocksPort(0), 0); // the service asked for no socks listener
}
