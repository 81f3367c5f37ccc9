// The Windows core control on the simulated system layer with the stand-in
// core running as a real child process.

#include "connection/windows_core_fixture.h"
#include "internationalization/message.h"
#include "tools/toast_utils.h"

#include <QElapsedTimer>
#include <csignal>

namespace {
using WindowsCoreControlTest = WindowsCoreTest;

// Wraps a path in double quotes, the form the start journal should hold as the command line when
// the path contains a blank.
QString quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
} // namespace

TEST_F(WindowsCoreControlTest, ProxyModeStartsTheCoreAloneWithItsEnvironmentAndGivesBackTheUsersProxy)
{
    // A decoy where an unquoted "…/Program Files/…" path would look first.
    const QString decoyMarker = tempPath(QStringLiteral("decoy-ran"));
    // Writes a shell script named Program beside the "Program Files" install folder that only
    // touches the marker; a command line left unquoted and split at the blank would run this file
    // instead of the core.
    FileUtils::writeFile(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(decoyMarker), tempPath(QStringLiteral("Program")));
    // The script needs the owner's execute bit, or a wrong start could not run it and the marker
    // check at the end would prove nothing.
    QFile::setPermissions(tempPath(QStringLiteral("Program")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The user's own enabled proxy, which the stop must put back exactly once the client's
    // loopback proxy is gone.
    setUsersProxy(1, QStringLiteral("corp-proxy:8080"));

    startConnected(true);

    ASSERT_TRUE(global().isConnected()) << operationLogText().toStdString();
    // Exactly one start is journaled; a second would mean a retry or a leftover core.
    const auto starts = m_api->startJournal();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(QString::fromStdWString(starts[0].applicationPath), corePath());
    EXPECT_EQ(QString::fromStdWString(starts[0].commandLine), quoted(corePath()));
    // The core gets its own hidden console, the console the stop path attaches to; the log lines
    // checked at the end show those console steps.
    EXPECT_TRUE(starts[0].newConsole);
    EXPECT_TRUE(starts[0].hidden);

    const QJsonObject record = runningCoreRecord();
    const QJsonObject environment = record.value(QStringLiteral("environment")).toObject();
    EXPECT_EQ(environment.value(QStringLiteral("USERPROFILE")).toString(), m_assets);
    EXPECT_EQ(environment.value(QStringLiteral("NORVALE_ENCRYPT_PWD")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(environment.value(QStringLiteral("NORVALE_ENCRYPT_PWD_KEY")).toString(), EncryptUtils::keyText());
    EXPECT_EQ(record.value(QStringLiteral("passwords")).toString(), QStringLiteral("deciphered"));
    // The test process itself must not carry the key, so it went only into the child's
    // environment.
    EXPECT_FALSE(qEnvironmentVariableIsSet("NORVALE_ENCRYPT_PWD_KEY")) << "the key is the core's alone";
    EXPECT_FALSE(QFile::exists(decoyMarker));

    EXPECT_EQ(proxyEnable(), 1u);
    // While connected, the registry points at the loopback mixed port from the current
    // configuration.
    EXPECT_EQ(proxyServer(), QStringLiteral("127.0.0.1:") + QString::number(*ConnectUtils::currentPickUpPointConfig->mixedPort));

    EXPECT_TRUE(waitFor(m_control->closeConnect()));
    EXPECT_TRUE(runningCores().isEmpty());
    // After the stop, both of the user's values are back, not just the enable flag.
    EXPECT_EQ(proxyEnable(), 1u);
    EXPECT_EQ(proxyServer(), QStringLiteral("corp-proxy:8080"));
    const QString log = operationLogText();
    // Each step of the start and stop must have left its log line; only presence is checked, not
    // order.
    for (const char *line : {"cmd----", "打开加速进程", "开始发送ctrlC", "FreeConsole---1 ", "SetConsoleCtrlHandler---1 ",
                             "AttachConsole---true ", "FreeConsole2---1 ", "SetConsoleCtrlHandler2---1 "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

TEST_F(WindowsCoreControlTest, StopEndsTheCoreOnCtrlCOrTerminatesItAfterTheGrace)
{
    // A case's bounds are in milliseconds and apply to the whole closeConnect call.
    struct Case {
        const char *name;
        bool ignoresCtrlC;
        int minMs, maxMs;
    };
    // Whether the core was terminated shows in the log; the clock only shows that the grace was given.
    for (const Case &c : {Case{"exits on Ctrl+C", false, 0, 6000}, Case{"ignores Ctrl+C", true, 1900, 6000}}) {
        SCOPED_TRACE(c.name);
        setCoreControl(QJsonObject{{QStringLiteral("ignoreCtrlC"), c.ignoresCtrlC}});
        startConnected(true);
        ASSERT_TRUE(global().isConnected());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(waitFor(m_control->closeConnect()));
        // A lower bound of 1900 ms in the ignoring case shows the grace was waited out before
        // termination.
        EXPECT_GE(clock.elapsed(), c.minMs);
        EXPECT_LE(clock.elapsed(), c.maxMs);
        EXPECT_TRUE(runningCores().isEmpty());
        // "terminated" appears in the log only when Ctrl+C was ignored.
        EXPECT_EQ(operationLogText().contains(QStringLiteral("terminated")), c.ignoresCtrlC);
        // Resets the state and removes the log so the next case starts unconnected and its log
        // check sees only its own stop.
        global().connectState = ConnectState::unConnected();
        QFile::remove(PathConstant::operationLogPath());
    }
}

TEST_F(WindowsCoreControlTest, StopWithNoCoreSendsNothingAndStillGivesBackTheProxy)
{
    WorkerLog log;
    // Puts the client's proxy into an empty registry through the real helper, as a start that
    // failed halfway would leave it.
    ASSERT_TRUE(WindowsRegUtils::useProxy(QStringLiteral("127.0.0.1:7890"), log)); // left by a start that failed half-way
    EXPECT_TRUE(waitFor(m_control->closeConnect()));
    // With no core running, no Ctrl+C may be sent.
    EXPECT_TRUE(m_api->ctrlCJournal().empty());
    // Giving back the proxy with nothing saved removes the value rather than leaving any number.
    EXPECT_EQ(proxyEnable(), std::nullopt) << "there was no setting before ours";
    EXPECT_FALSE(WindowsRegUtils::isProxyOurs());
}

TEST_F(WindowsCoreControlTest, TheMonitorNoticesAKilledCoreWithinAboutTwoSeconds)
{
    setUsersProxy(0, QStringLiteral("corp-proxy:8080"));
    startConnected(true);
    ASSERT_TRUE(global().isConnected());
    // The pid comes from the core's own record, so the kill hits the real child process.
    const auto pid = runningCoreRecord().value(QStringLiteral("pid")).toInteger();
    ASSERT_GT(pid, 0);
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(pid), SIGKILL);
    // Waits up to 5 s for the monitor alone to move the state to unconnected; the test does not
    // call stop.
    ASSERT_TRUE(spinUntil([&] { return global().isUnConnected(); }, 5000));
    EXPECT_LE(clock.elapsed(), 4500); // one 2 s check, with room for a loaded machine
    EXPECT_TRUE(ToastUtils::instance().texts().contains(Messages::tr(QStringLiteral("connectFail"))));
    EXPECT_TRUE(operationLogText().contains(QStringLiteral("加速进程状态------false")));
    // The monitor's cleanup restores the user's disabled flag and server, not the client's.
    EXPECT_EQ(proxyEnable(), 0u);
    EXPECT_EQ(proxyServer(), QStringLiteral("corp-proxy:8080"));
}

TEST_F(WindowsCoreControlTest, AStopWhileTheCoreStartsEndsTheNewCoreInsteadOfShowingConnected)
{
    LocalStorage::setBool(StorageKey::isUseProxy, true);
    global().connectState = ConnectState::connecting();
    // The start is left running so that the stop below is issued while the core is still being
    // made.
    Task<void> start = m_control->startConnect();
    Task<bool> stop = m_control->closeConnect();
    // The stop is awaited first; the start then has to finish by itself.
    EXPECT_TRUE(waitFor(std::move(stop)));
    ASSERT_TRUE(spinUntil([&] { return start.isReady(); }));
    // One start proves the core was actually launched, so the empty list below shows the stop
    // ended it.
    EXPECT_EQ(m_api->startJournal().size(), 1u) << "the core was made, then ended";
    EXPECT_FALSE(global().isConnected());
    EXPECT_TRUE(runningCores().isEmpty());
    EXPECT_FALSE(WindowsRegUtils::isProxyOurs());
}

TEST_F(WindowsCoreControlTest, AFailedStartShowsConnectFailAndChangesNothing)
{
    // arrange breaks one thing before the start, and logLine is the text that failure must leave
    // in the operation log.
    struct Case {
        const char *name;
        std::function<void(WindowsCoreTest &)> arrange;
        const char *logLine;
    };
    const Case cases[] = {
        {"core missing", [](WindowsCoreTest &t) { QFile::remove(t.corePath()); }, "bool connect:错误码---------------2"},
        {"no mixed port", [](WindowsCoreTest &t) { t.setMixedPort(std::nullopt); }, "no usable mixed port"},
        // The core finds no configuration and ends without opening its port.
        {"core ends at once", [](WindowsCoreTest &) { QFile::remove(PathConstant::configFilePath()); },
         "did not open its mixed port"},
    };
    // Each case begins from the user's enabled proxy and must end with it untouched.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUsersProxy(1, QStringLiteral("corp-proxy:8080"));
        c.arrange(*this);
        startConnected(true);
        EXPECT_TRUE(global().isUnConnected());
        EXPECT_TRUE(ToastUtils::instance().texts().contains(Messages::tr(QStringLiteral("connectFail"))));
        EXPECT_TRUE(operationLogText().contains(QString::fromUtf8(c.logLine))) << operationLogText().toStdString();
        EXPECT_EQ(proxyServer(), QStringLiteral("corp-proxy:8080"));
        EXPECT_FALSE(WindowsRegUtils::isProxyOurs());
        // Undoes whatever arrange broke: reinstalls the core, drops any knob file and rewrites the
        // configuration with a free port, so the next case starts from a working setup.
        installCore();
        QFile::remove(configDir() + QStringLiteral("/core-control.json"));
        setMixedPort(freePort());
    }
}

TEST_F(WindowsCoreControlTest, ReloadRestartsTheCoreWithTheNewConfiguration)
{
    startConnected(true);
    // Pid of the first core, to tell a real restart from a reused process.
    const auto first = runningCoreRecord().value(QStringLiteral("pid")).toInteger();
    const quint16 port = freePort();
    // Writes a configuration with a new free port; the reload has to read the file again to pick
    // it up.
    setMixedPort(port);
    EXPECT_TRUE(waitFor(m_control->updateConnect()));
    EXPECT_TRUE(global().isConnected());
    const QJsonObject second = runningCoreRecord();
    // A different pid means a new process, and the count check below shows the old one is gone.
    EXPECT_NE(second.value(QStringLiteral("pid")).toInteger(), first);
    EXPECT_EQ(second.value(QStringLiteral("mixedPort")).toInt(), port);
    EXPECT_EQ(runningCores().size(), 1);
    // The registry follows the new port, not the one from the first start.
    EXPECT_EQ(proxyServer(), QStringLiteral("127.0.0.1:") + QString::number(port));
}

TEST_F(WindowsCoreControlTest, ExitStopsTheCoreAndGivesBackTheProxy)
{
    // The user had the proxy disabled and no server, which is what must remain after exit.
    setUsersProxy(0, QString());
    startConnected(true);
    ASSERT_TRUE(global().isConnected());
    // stopForExit is not awaited, so the core must already be gone by the time it returns.
    m_control->stopForExit();
    EXPECT_TRUE(runningCores().isEmpty());
    EXPECT_EQ(proxyEnable(), 0u);
    EXPECT_FALSE(WindowsRegUtils::isProxyOurs());
}
