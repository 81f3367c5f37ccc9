// The Linux core control with the stand-in core as a real child process and
// a GNOME desktop of the case's own.

#include "connection/linux_core_fixture.h"
#include "connection/linux/linux_startup.h"
#include "internationalization/message.h"
#include "platform/linux/linux_system_proxy.h"
#include "tools/dialog_utils.h"
#include "tools/toast_utils.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

namespace {
using LinuxCoreControlTest = LinuxCoreTest;

// The translated connectFail text; toasts are compared against it.
QString connectFail() { return Messages::tr(QStringLiteral("connectFail")); }
} // namespace

TEST_F(LinuxCoreControlTest, ProxyModeStartsTheCoreWithItsOwnEnvironmentAndPutsTheProxyBackAtStop)
{
    // A PAC setup in auto mode is set before connecting, so the stop can be seen restoring the
    // exact earlier values.
    setGnome("autoconfig-url", "'http://wpad.corp/proxy.pac'");
    setGnome("mode", "'auto'");

    startConnected();

    ASSERT_TRUE(global().isConnected()) << operationLogText().toStdString();
    const qint64 pid = pidFileValue();
    ASSERT_GT(pid, 1);
    // The pid file is readable and writable only by its owner.
    EXPECT_TRUE(ownerOnly(pidFile()));
    // The core writes its record just after its port opens; this waits until the record's pid
    // matches the pid file.
    const QJsonObject record = runningCoreRecord();
    EXPECT_EQ(record.value("pid").toInteger(), pid);
    EXPECT_EQ(record.value("arguments").toArray(), (QJsonArray{m_standIn, "-d", configDir()}));
    const QJsonObject environment = record.value("environment").toObject();
    // The encryption switch and its key reach the core's environment, and "deciphered" shows the
    // core could read the password that setMixedPort enciphered.
    EXPECT_EQ(environment.value("NORVALE_ENCRYPT_PWD").toString(), "TRUE");
    EXPECT_EQ(environment.value("NORVALE_ENCRYPT_PWD_KEY").toString(), EncryptUtils::keyText());
    EXPECT_EQ(record.value("passwords").toString(), "deciphered");
    EXPECT_EQ(record.value("mixedPort").toInt(), mixedPort());
    // The test process's own environment stays without the key, so the variables are set only for
    // the child.
    EXPECT_FALSE(qEnvironmentVariableIsSet("NORVALE_ENCRYPT_PWD_KEY")) << "the key is the core's alone";
    EXPECT_FALSE(qEnvironmentVariableIsSet("NORVALE_ENCRYPT_PWD"));

    // While connected, GNOME is in manual mode, pointing at loopback and the mixed port.
    EXPECT_EQ(gnome("mode"), "'manual'");
    EXPECT_EQ(gnome("http.host"), "'127.0.0.1'");
    EXPECT_EQ(gnome("http.port"), QString::number(mixedPort()));
    EXPECT_EQ(DialogUtils::instance().overlayCount(), 0) << "the desktop took the setting: nothing to ask";

    // Stopping ends the process through SIGINT without a kill, removes the pid file and puts back
    // the auto mode, the PAC URL and an empty HTTP host.
    EXPECT_TRUE(waitFor(m_control->closeConnect()));
    EXPECT_FALSE(processRuns(pid));
    EXPECT_FALSE(QFile::exists(pidFile()));
    EXPECT_EQ(gnome("mode"), "'auto'");
    EXPECT_EQ(gnome("autoconfig-url"), "'http://wpad.corp/proxy.pac'");
    EXPECT_EQ(gnome("http.host"), "''");
    EXPECT_TRUE(operationLogText().contains("SIGINT to the core"));
    EXPECT_FALSE(operationLogText().contains("killed"));
}

TEST_F(LinuxCoreControlTest, StopEndsTheCoreOnSigintOrKillsItAfterTheGraceWithoutBlocking)
{
    struct Case {
        const char *name;
        bool ignoresSigint;
        int minMs, maxMs;
    };
    // A core that honours SIGINT must end within 6000 ms; one that ignores it is killed only after
    // a grace period, so the stop takes at least 1900 ms.
    for (const Case &c : {Case{"ends on SIGINT", false, 0, 6000}, Case{"ignores SIGINT", true, 1900, 6000}}) {
        SCOPED_TRACE(c.name);
        setCoreControl(QJsonObject{{"ignoreCtrlC", c.ignoresSigint}});
        startConnected();
        ASSERT_TRUE(global().isConnected());
        const qint64 pid = pidFileValue();
        // A timer of the UI thread keeps ticking while the stop waits for the core.
        int ticks = 0;
        QTimer ticker;
        // A 50 ms timer on the UI thread; at least 10 ticks during a stop of 1900 ms or more means
        // the event loop kept running while the stop waited.
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(waitFor(m_control->closeConnect()));
        EXPECT_GE(clock.elapsed(), c.minMs);
        EXPECT_LE(clock.elapsed(), c.maxMs);
        EXPECT_FALSE(processRuns(pid));
        EXPECT_EQ(operationLogText().contains("ignored SIGINT and was killed"), c.ignoresSigint);
        if (c.ignoresSigint) {
            EXPECT_GE(ticks, 10);
        }
        // Resets the state and the log so the next case's log check sees only its own lines.
        global().connectState = ConnectState::unConnected();
        QFile::remove(PathConstant::operationLogPath());
    }
}

TEST_F(LinuxCoreControlTest, ADeadCoreIsNoticedThroughItsExitAndEndsUnconnected)
{
    struct Case {
        const char *name;
        bool dieByItself; // else killed from outside
    };
    for (const Case &c : {Case{"ends by itself", true}, Case{"killed", false}}) {
        SCOPED_TRACE(c.name);
        setGnome("mode", "'none'");
        // dieAfterMs makes the core exit by itself after 3000 ms; an empty object keeps it running
        // until the SIGKILL below.
        setCoreControl(c.dieByItself ? QJsonObject{{"dieAfterMs", 3000}} : QJsonObject{});
        ToastUtils::instance().resetForTesting();
        startConnected();
        ASSERT_TRUE(global().isConnected()) << operationLogText().toStdString();
        ASSERT_EQ(gnome("mode"), "'manual'");
        const qint64 pid = pidFileValue();
        if (!c.dieByItself)
            ::kill(pid_t(pid), SIGKILL);
        // The 8000 ms bound covers the 3000 ms self-exit plus detection.
        ASSERT_TRUE(spinUntil([&] { return global().isUnConnected(); }, 8000));
        EXPECT_TRUE(ToastUtils::instance().texts().contains(connectFail()));
        // Both cases log the same line, so a kill from outside is treated like a core that ended
        // by itself.
        EXPECT_TRUE(operationLogText().contains("the core ended by itself")) << operationLogText().toStdString();
        // The mode returns to 'none', the value saved before connecting, and the saved proxy file
        // no longer marks the proxy as set by the client.
        EXPECT_EQ(gnome("mode"), "'none'");
        EXPECT_FALSE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
        EXPECT_FALSE(QFile::exists(pidFile()));
        EXPECT_FALSE(m_control->isCoreRunning());
    }
}

TEST_F(LinuxCoreControlTest, AFailedStartShowsConnectFailNamesTheReasonAndChangesNothing)
{
    struct Case {
        const char *name;
        std::function<void(LinuxCoreTest &)> arrange;
        QString logLine;
    };
    // A path under the temporary install folder where no file is written.
    const QString missing = tempPath(QStringLiteral("install/trevo-core-linux-amd64"));
    const Case cases[] = {
        {"core missing", [&](LinuxCoreTest &) { LinuxCoreProcess::setCorePathForTesting(missing); },
         QStringLiteral("the core is missing: ") + missing},
        {"no mixed port", [](LinuxCoreTest &) { ConnectUtils::currentPickUpPointConfig->mixedPort.reset(); },
         QStringLiteral("no usable mixed port")},
        // The core finds no configuration and ends without opening its port.
        {"core ends at once", [](LinuxCoreTest &) { QFile::remove(PathConstant::configFilePath()); },
         QStringLiteral("did not open its mixed port")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setGnome("mode", "'auto'");
        ToastUtils::instance().resetForTesting();
        c.arrange(*this);
        startConnected();
        EXPECT_TRUE(global().isUnConnected());
        // Exactly one toast per failed start, since the toasts are reset at the top of each case.
        EXPECT_EQ(ToastUtils::instance().texts(), QStringList{connectFail()});
        EXPECT_TRUE(operationLogText().contains(c.logLine)) << operationLogText().toStdString();
        // The proxy is never touched: auto mode stays and no pid file is written.
        EXPECT_EQ(gnome("mode"), "'auto'");
        EXPECT_FALSE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
        EXPECT_FALSE(QFile::exists(pidFile()));
        // Restores the core path, and setMixedPort rewrites the configuration with a fresh port,
        // undoing whichever arrange ran.
        LinuxCoreProcess::setCorePathForTesting(m_standIn);
        setMixedPort(freePort());
    }
}

TEST_F(LinuxCoreControlTest, ADesktopWithoutAProxySettingGetsTheByHandMessageAndAdapterModeRunsAsProxy)
{
    // A desktop without a settable proxy, so the client cannot change the proxy itself.
    useDesktop("sway");
    // Adapter mode is asked for, but adapterModeAvailable is false here, so the core runs in proxy
    // mode.
    LocalStorage::setBool(StorageKey::isUseProxy, false); // adapter mode asked for
    startConnected();

    ASSERT_TRUE(global().isConnected()) << "the core serves its port; the user sets the proxy";
    EXPECT_FALSE(LinuxCoreControl::adapterModeAvailable());
    EXPECT_TRUE(operationLogText().contains("the core runs in proxy mode"));
    // One dialog naming loopback and the mixed port; GNOME stays in 'none' and no proxy is saved,
    // since nothing was set.
    ASSERT_EQ(DialogUtils::instance().overlayCount(), 1);
    EXPECT_EQ(DialogUtils::instance().topText(),
              QStringLiteral("Set your system proxy to 127.0.0.1:%1 by hand; this desktop does not let Trevo set it.")
                  .arg(mixedPort()));
    EXPECT_EQ(gnome("mode"), "'none'");
    EXPECT_FALSE(QFile::exists(savedProxyFile()));
    EXPECT_TRUE(waitFor(m_control->closeConnect()));
}

TEST_F(LinuxCoreControlTest, AStopWhileTheCoreStartsEndsTheNewCoreInsteadOfShowingConnected)
{
    global().connectState = ConnectState::connecting();
    // Start and stop are issued back to back; the stop is awaited first, and the start then
    // resolves without reaching connected or leaving a core.
    Task<void> start = m_control->startConnect();
    Task<bool> stop = m_control->closeConnect();
    EXPECT_TRUE(waitFor(std::move(stop)));
    ASSERT_TRUE(spinUntil([&] { return start.isReady(); }));
    EXPECT_FALSE(global().isConnected());
    EXPECT_FALSE(m_control->isCoreRunning());
    EXPECT_EQ(gnome("mode"), "'none'");
    EXPECT_FALSE(QFile::exists(pidFile()));
}

TEST_F(LinuxCoreControlTest, StartUpEndsALeftoverCoreOfAPidFileLeavesOtherProcessesAndPutsTheProxyBack)
{
    struct Case {
        const char *name;
        bool ours;
    };
    for (const Case &c : {Case{"the core of a crashed run", true}, Case{"an unrelated process with that id", false}}) {
        SCOPED_TRACE(c.name);
        // What a crashed run leaves: its core running, its pid file, the proxy pointing at it.
        setGnome("mode", "'auto'");
        QProcess leftover;
        // Either the core binary on the same configuration folder or an unrelated process that
        // stays alive for 30 seconds.
        if (c.ours)
            leftover.start(m_standIn, {"-d", configDir()});
        else
            leftover.start(QStringLiteral("sleep"), {"30"});
        ASSERT_TRUE(leftover.waitForStarted(5000));
        // Writes the leftover's pid as a crashed run's pid file would hold it.
        FileUtils::writeFile(QString::number(leftover.processId()) + "\n", pidFile(), true);
        WorkerLog log;
        // Sets the proxy through the client's own path, which saves the auto mode so the start-up
        // can put it back.
        ASSERT_EQ(LinuxSystemProxy::useProxy(mixedPort(), savedProxyFile(), log), LinuxSystemProxy::Outcome::set);

        waitFor(LinuxStartup::run());

        // Our core must end within 5000 ms; for the unrelated process, 500 ms without ending shows
        // it was left alone.
        const bool ended = leftover.state() == QProcess::NotRunning || leftover.waitForFinished(c.ours ? 5000 : 500);
        EXPECT_EQ(ended, c.ours);
        if (c.ours) {
            // Exit code 0 shows the core stopped on SIGINT rather than being killed.
            EXPECT_EQ(leftover.exitCode(), 0) << "ended through SIGINT, on which the core stops";
        }
        // In both cases the start-up removes the pid file, restores the proxy and installs the
        // session-end handler.
        EXPECT_FALSE(QFile::exists(pidFile()));
        EXPECT_EQ(gnome("mode"), "'auto'");
        EXPECT_FALSE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
        EXPECT_EQ(operationLogText().contains("not the core; left alone"), !c.ours);
        EXPECT_TRUE(LinuxSessionEnd::isInstalled());
        // Ends the sleep process left alone, and reaps either process before the next case.
        leftover.kill();
        leftover.waitForFinished(5000);
    }
}

TEST_F(LinuxCoreControlTest, SessionEndStopsTheCoreAndPutsTheProxyBack)
{
    bool ended = false;
    // The callback does what an exit would do; ended lets the test wait until it has run.
    LinuxSessionEnd::install([&] {
        LinuxStartup::stopForExit();
        ended = true;
    });
    startConnected();
    ASSERT_TRUE(global().isConnected());
    const qint64 pid = pidFileValue();

    ::raise(SIGTERM);

    // The handler is given up to 5000 ms to run after SIGTERM; the core is then gone and the proxy
    // back to 'none'.
    ASSERT_TRUE(spinUntil([&] { return ended; }, 5000));
    EXPECT_FALSE(processRuns(pid));
    EXPECT_FALSE(QFile::exists(pidFile()));
    EXPECT_EQ(gnome("mode"), "'none'");
    EXPECT_FALSE(LinuxSystemProxy::isProxyOurs(savedProxyFile()));
}

TEST_F(LinuxCoreControlTest, ANetworkChangeWhileConnectedRechecksTheCoreAndSettles)
{
    startConnected();
    ASSERT_TRUE(global().isConnected());
    LinuxNetworkWatch &watch = LinuxNetworkWatch::instance();
    // A 200 ms settle time keeps the wait short.
    watch.setSettleMsForTesting(200);
    watch.onNetworkChanged(QStringLiteral("wifi"));
    // The second change within the settle time restarts the timer, so only ethernet settles and
    // wifi is never checked.
    watch.onNetworkChanged(QStringLiteral("ethernet")); // restarts the settle timer
    EXPECT_TRUE(watch.hasPendingTimer());
    ASSERT_TRUE(spinUntil([&] { return operationLogText().contains("network settled: ethernet"); }, 5000));
    const QString log = operationLogText();
    EXPECT_TRUE(log.contains("network changed: wifi"));
    EXPECT_TRUE(log.contains("network settle timer restarted"));
    // After settling, the core is checked and found running with its mixed port open, and the
    // connection stays.
    EXPECT_TRUE(log.contains("core check after a network change: running, mixed port open")) << log.toStdString();
    EXPECT_FALSE(log.contains("network settled: wifi"));
    EXPECT_FALSE(watch.hasPendingTimer());
}
