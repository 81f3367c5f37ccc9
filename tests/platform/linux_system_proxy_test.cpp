// The desktop's system proxy on Linux: GNOME through gsettings (keyfile
// backend), KDE through kioslaverc, and desktops with neither.

#include "platform/linux/linux_proxy_desktop.h"
#include "platform/linux/linux_system_proxy.h"
#include "platform/linux_desktop_fixture.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
using LinuxSystemProxyTest = LinuxDesktopTest;

// Counts the KIO reload signals it receives.
class ReloadCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
    QString argument;
public Q_SLOTS:
    // Slot for the KIO reload signal; keeps the count and the last argument received.
    void reparse(const QString &value)
    {
        ++count;
        argument = value;
    }
};

// The six host and port keys across the http, https and socks schemas.
const QStringList kGnomeServerKeys{"http.host", "http.port", "https.host", "https.port", "socks.host", "socks.port"};
} // namespace

TEST_F(LinuxSystemProxyTest, GnomeProxyIsPointedAtTheCoreAndTheEarlierSettingComesBackExactly)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> earlier;
    };
    // Cases run in order on the same keyfile, and each restore puts the earlier values back. So a
    // case starts from what the previous one left: the third still has the PAC address of the
    // second.
    const Case cases[] = {
        {"never set", {}},
        {"automatic with a PAC file", {{"mode", "'auto'"}, {"autoconfig-url", "'http://wpad.corp/proxy.pac'"}}},
        {"a manual proxy of the user's",
         {{"http.host", "'corp-proxy'"}, {"http.port", "3128"}, {"socks.host", "'socks.corp'"}, {"socks.port", "1080"},
          {"mode", "'manual'"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[name, value] : c.earlier)
            setGnome(name, value);
        std::map<QString, QString> before;
        // Snapshot of all eight keys, including those this case did not set, so the restore is
        // checked for every key the proxy code may change.
        for (const QString &name : kGnomeServerKeys + QStringList{"mode", "autoconfig-url"})
            before[name] = gnome(name);

        WorkerLog log;
        ASSERT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::set)
            << log.lines.join('\n').toStdString();
        EXPECT_EQ(gnome("mode"), "'manual'");
        for (const char *server : {"http", "https", "socks"}) {
            EXPECT_EQ(gnome(QString(server) + ".host"), "'127.0.0.1'") << server;
            EXPECT_EQ(gnome(QString(server) + ".port"), "7890") << server;
        }
        EXPECT_TRUE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
        EXPECT_TRUE(ownerOnly(savedProxyFile()));

        // The restore returns each key to its snapshot and deletes the saved file; a second call
        // finds no file and still returns true.
        ASSERT_TRUE(LinuxSystemProxy::cancelProxy(savedProxyFile(), log));
        for (const auto &[name, value] : before)
            EXPECT_EQ(gnome(name), value) << name.toStdString();
        EXPECT_FALSE(QFile::exists(savedProxyFile()));
        EXPECT_TRUE(LinuxSystemProxy::cancelProxy(savedProxyFile(), log)) << "a second restore has nothing to do";
        EXPECT_EQ(gnome("mode"), before["mode"]);
    }
}

TEST_F(LinuxSystemProxyTest, AProxyTheUserChangedMeanwhileIsLeftAlone)
{
    setGnome("mode", "'auto'");
    WorkerLog log;
    ASSERT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::set);
    setGnome("mode", "'none'"); // the user switched it off by hand
    // The mode no longer matches what useProxy set, so cancel returns true without restoring
    // anything, and the user's 'none' stays.
    EXPECT_TRUE(LinuxSystemProxy::cancelProxy(savedProxyFile(), log));
    EXPECT_EQ(gnome("mode"), "'none'");
    EXPECT_FALSE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
    EXPECT_TRUE(log.lines.join('\n').contains("left as it is"));
}

TEST_F(LinuxSystemProxyTest, KdeFileIsChangedAndPutBackKeepingEverythingElse)
{
    useDesktop("KDE");
    const QString original = QStringLiteral("[$Version]\n"
                                            "update_info=kioslave.upd:change-proxy-key\n"
                                            "\n"
                                            "[Proxy Settings]\n"
                                            "NoProxyFor=localhost,.corp\n"
                                            "ProxyType=0\n"
                                            "httpProxy = http://corp-proxy 3128\n"
                                            "ftpProxy=ftp://corp-proxy 21\n"
                                            "\n"
                                            "[Cache]\n"
                                            "MaxCacheSize=51200\n");
    FileUtils::writeFile(original, kdeFile());
    // Group read is added so the test can check that the restore keeps the file's permissions.
    QFile::setPermissions(kdeFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    WorkerLog log;
    ASSERT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::set)
        << log.lines.join('\n').toStdString();
    // Trace: ProxyType 0 becomes 1 and httpProxy is rewritten in place. ftpProxy and the other
    // sections are untouched. httpsProxy and socksProxy are appended at the end of [Proxy
    // Settings], before its blank line.
    EXPECT_EQ(FileUtils::readFile(kdeFile()), QStringLiteral("[$Version]\n"
                                                             "update_info=kioslave.upd:change-proxy-key\n"
                                                             "\n"
                                                             "[Proxy Settings]\n"
                                                             "NoProxyFor=localhost,.corp\n"
                                                             "ProxyType=1\n"
                                                             "httpProxy=http://127.0.0.1 7890\n"
                                                             "ftpProxy=ftp://corp-proxy 21\n"
                                                             "httpsProxy=http://127.0.0.1 7890\n"
                                                             "socksProxy=socks://127.0.0.1 7890\n"
                                                             "\n"
                                                             "[Cache]\n"
                                                             "MaxCacheSize=51200\n"));
    // The fixture removed DBUS_SESSION_BUS_ADDRESS, so the announcement cannot go out, and
    // useProxy still reports set.
    EXPECT_TRUE(log.lines.join('\n').contains("no session bus")) << "no bus here: logged, and the change stands";

    ASSERT_TRUE(LinuxSystemProxy::cancelProxy(savedProxyFile(), log));
    // The entries that were not there are gone again; the one written with blanks comes back as "key=value".
    EXPECT_EQ(FileUtils::readFile(kdeFile()), QString(original).replace("httpProxy = http", "httpProxy=http"));
    EXPECT_EQ(QFileInfo(kdeFile()).permissions() & QFileDevice::ReadGroup, QFileDevice::ReadGroup) << "permissions kept";
}

TEST_F(LinuxSystemProxyTest, KdeChangeIsAnnouncedOnTheSessionBus)
{
    useDesktop("KDE");
    // A private session bus: the daemon prints its address as its first output line, and that
    // address goes into the environment for the proxy code to find. The fixture's TearDown puts
    // the variable back.
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(spinUntil([&] { return bus.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    {
        QDBusConnection watcher = QDBusConnection::connectToBus(address, QStringLiteral("kio-watcher"));
        ASSERT_TRUE(watcher.isConnected());
        ReloadCounter counter;
        // Listens on the watcher's own connection for reparseSlaveConfiguration from any sender on
        // /KIO/Scheduler.
        ASSERT_TRUE(watcher.connect(QString(), QStringLiteral("/KIO/Scheduler"), QStringLiteral("org.kde.KIO.Scheduler"),
                                    QStringLiteral("reparseSlaveConfiguration"), &counter, SLOT(reparse(QString))));
        WorkerLog log;
        ASSERT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::set);
        // useProxy and cancelProxy each send one signal, and its argument is empty.
        EXPECT_TRUE(spinUntil([&] { return counter.count == 1; }, 5000));
        EXPECT_EQ(counter.argument, QString());
        ASSERT_TRUE(LinuxSystemProxy::cancelProxy(savedProxyFile(), log));
        EXPECT_TRUE(spinUntil([&] { return counter.count == 2; }, 5000)) << "the restore is announced too";
        EXPECT_FALSE(log.lines.join('\n').contains("could not be sent"));
    }
    // The block has ended, so the watcher connection and the counter are gone before the named
    // connection is dropped and the daemon stopped.
    QDBusConnection::disconnectFromBus(QStringLiteral("kio-watcher"));
    bus.kill();
    bus.waitForFinished(5000);
}

TEST_F(LinuxSystemProxyTest, ADesktopWithoutAKnownProxySettingIsLeftUnchanged)
{
    // sway is not a known desktop, so nothing is written and the gsettings mode keeps its default
    // 'none'.
    useDesktop("sway");
    WorkerLog log;
    EXPECT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::noDesktop);
    EXPECT_EQ(gnome("mode"), "'none'");
    EXPECT_FALSE(QFile::exists(kdeFile()));
    EXPECT_FALSE(QFile::exists(savedProxyFile()));
    EXPECT_TRUE(log.lines.join('\n').contains("left unchanged"));

    useDesktop("GNOME"); // the family is known, but gsettings is not there
    // A program path that does not exist makes the GNOME setting unavailable as well.
    LinuxGsettings::setProgramForTesting(tempPath("no-such-gsettings"));
    EXPECT_EQ(LinuxSystemProxy::useProxy(7890, savedProxyFile(), log), LinuxSystemProxy::Outcome::noDesktop);
}

TEST(LinuxProxyDesktop, TheDesktopNamesChooseTheSetting)
{
    struct Case {
        const char *names;
        bool schema;
        ProxyDesktop expected;
    };
    // GNOME-family names, including ubuntu:GNOME, X-Cinnamon, MATE and XFCE, give gnome when the
    // schema flag is true. GNOME without it gives none, while KDE gives kde either way. Unknown or
    // empty names give none.
    const Case cases[] = {
        {"ubuntu:GNOME", true, ProxyDesktop::gnome}, {"GNOME-Flashback:GNOME", true, ProxyDesktop::gnome},
        {"X-Cinnamon", true, ProxyDesktop::gnome},   {"Budgie:GNOME", true, ProxyDesktop::gnome},
        {"MATE", true, ProxyDesktop::gnome},         {"XFCE", true, ProxyDesktop::gnome},
        {"KDE", true, ProxyDesktop::kde},            {"KDE", false, ProxyDesktop::kde},
        {"GNOME", false, ProxyDesktop::none},        {"sway", true, ProxyDesktop::none},
        {"", true, ProxyDesktop::none},              {"Hyprland", true, ProxyDesktop::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinuxProxyDesktop::fromNames(c.names, c.schema), c.expected) << c.names << " schema " << c.schema;
}

#include "linux_system_proxy_test.moc"
