// The desktop window and the tray: closing hides to the tray where there is
// one, "Show" and a click bring the window back, "Exit" stops a connection
// first; a second start hands its link to the running client.

#include "common/async.h"
#include "connection/core_control.h"
#include "platform/platform.h"
#include "screens_fixture.h"
#include "page/main/app_exit.h"
#include "tools/app_utils.h"
#include "tools/dialog_utils.h"
#include "tools/single_instance.h"
#include "tools/system_utils.h"
#include "tools/url_scheme_handler.h"
#include "tools/window_events.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
// A core that stops when asked, and says when.
class RecordingCoreControl : public CoreControl {
public:
    // Starting does nothing; closing waits 50 ms before counting a stop and returning true, so an
    // exit that does not await the close finishes before stops changes. The counter belongs to the
    // fixture and must outlive this object.
    explicit RecordingCoreControl(int *stops) : m_stops(stops) {}
    Task<void> startConnect() override { co_return; }
    Task<bool> closeConnect() override
    {
        co_await delay(50);
        ++*m_stops;
        co_return true;
    }
    Task<bool> updateConnect() override { co_return true; }

private:
    int *m_stops;
};

class WindowTrayTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        Platform::setCurrent(PlatformKind::Windows);
        // The recording core and the close handler are installed before the root opens so no real
        // connection or process exit happens.
        CoreControl::setInstanceForTesting(std::make_unique<RecordingCoreControl>(&stops));
        AppUtils::setCloseHandlerForTesting([this] { ++closes; });
        openRoot();
        ASSERT_TRUE(showing(QStringLiteral("homeView")));
        // Window events are attached to the root window only after it exists, before the tray is
        // created.
        WindowEvents::instance().attach(m_window.get());
        Tray &tray = SystemUtils::getTray();
        // The tray is forced available, and its exit action starts the exit sequence detached;
        // create() must succeed for the tray cases to mean anything.
        tray.setAvailableForTesting(true);
        tray.setExitAction([] { AppExit::exitSequence().detach(); });
        ASSERT_TRUE(tray.create());
    }
    void TearDown() override
    {
        AppUtils::setCloseHandlerForTesting({});
        Platform::reset();
        ScreensTest::TearDown();
    }
    // Counts log lines equal to the whole message, not lines that merely contain it.
    int count(const QString &message) const { return int(logMessages().count(message)); }

    int stops = 0;
    int closes = 0;
};
} // namespace

TEST_F(WindowTrayTest, ClosingHidesToTheTrayAndTheConnectionStays)
{
    // With a tray, closing while connected only hides the window: one close log, the connection
    // kept, no stop and no app close.
    GlobalState::instance().connectState = ConnectState::connected();
    m_window->close();
    drainEvents(50);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(count(QStringLiteral("onWindowClose")), 1);
    EXPECT_TRUE(GlobalState::instance().isConnected());
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(closes, 0);

    // A left click on the icon shows the window as it was.
    SystemUtils::getTray().handleEvent(QStringLiteral("click"));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(count(QStringLiteral("eventName: click")), 1);
    EXPECT_TRUE(item(QStringLiteral("homeView"))->isVisible());
    EXPECT_EQ(text(QStringLiteral("homeStateText")), QStringLiteral("Trevo is on"));

    // "Hide" and "Show" from the menu.
    EXPECT_EQ(SystemUtils::getTray().menuLabels(), (QStringList{"Show", "Hide", "Exit"}));
    SystemUtils::getTray().chooseMenuItem(QStringLiteral("Hide"));
    EXPECT_FALSE(m_window->isVisible());
    SystemUtils::getTray().chooseMenuItem(QStringLiteral("Show"));
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(WindowTrayTest, ExitStopsARunningOrStartingConnectionFirst)
{
    // Each case gives the stops and the one loading overlay expected for the state held when Exit
    // is chosen.
    struct Case {
        ConnectState state;
        int stops;
        bool overlay;
    };
    const Case cases[] = {
        {ConnectState::connected(), 1, true},
        {ConnectState::connecting(), 1, true},
        {ConnectState::reloadConnect(), 1, true},
        {ConnectState::unConnected(), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state.name().toStdString());
        // Counters are reset and loadings counted as a difference because the log and the fixture
        // fields run on across cases.
        stops = 0;
        closes = 0;
        const int loadingsBefore = count(QStringLiteral("showLoading"));
        GlobalState::instance().connectState = c.state;
        SystemUtils::getTray().chooseMenuItem(QStringLiteral("Exit"));
        // Exit ends with the recorded app close, polled for up to five seconds because the stop is
        // awaited first.
        ASSERT_TRUE(spinUntil([&] { return closes == 1; }, 5000));
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(count(QStringLiteral("showLoading")) - loadingsBefore, c.overlay ? 1 : 0);
        // The loading overlay is dismissed before closing in every case.
        EXPECT_EQ(DialogUtils::instance().overlayCount(), 0);
    }
    // Each of the four exits logs its own click line.
    EXPECT_EQ(count(QStringLiteral("click exit")), 4);
}

TEST_F(WindowTrayTest, WithoutATrayClosingExits)
{
    // Destroying the tray makes close mean exit; being connected, the exit must stop the core once
    // before the app closes.
    SystemUtils::getTray().destroy(); // a desktop without a tray
    GlobalState::instance().connectState = ConnectState::connected();
    m_window->close();
    EXPECT_TRUE(spinUntil([&] { return closes == 1; }, 5000));
    EXPECT_EQ(stops, 1);
}

TEST_F(WindowTrayTest, WindowAndLifecycleEventsAreLogged)
{
    m_window->showMinimized();
    drainEvents(50);
    m_window->showNormal();
    drainEvents(50);
    EXPECT_EQ(count(QStringLiteral("onWindowMinimize")), 1);
    EXPECT_EQ(count(QStringLiteral("onWindowRestore")), 1);
    // The lifecycle state maps to a name such as "paused" for a suspended application.
    EXPECT_EQ(WindowEvents::lifecycleName(Qt::ApplicationSuspended), QStringLiteral("paused"));
}

TEST_F(WindowTrayTest, ALinkHandedOverIsLoggedWithoutItsQuery)
{
    // The instance name carries this process's id so concurrent test runs cannot claim each
    // other's name.
    const QString name = QStringLiteral("trevo-test-") + QString::number(QCoreApplication::applicationPid());
    SingleInstance first;
    ASSERT_TRUE(first.claim(name, QString()));
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second;
    // The second claim fails because the name is taken and hands its link to the first, which
    // emits one activation.
    EXPECT_FALSE(second.claim(name, QStringLiteral("trevoofficial://auth/callback?token=secret-token")));
    ASSERT_TRUE(spinUntil([&] { return activations == 1; }, 5000));
    const QStringList log = logMessages();
    // The logged line keeps only scheme, host and path, and ends with a parenthesis; the query
    // with its token appears nowhere in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Url received: trevoofficial://auth/callback)")));
    EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("secret-token")));
    // Handing over the link alone changes no route.
    EXPECT_EQ(routes(), QStringList{QStringLiteral("/main")});
}

TEST_F(WindowTrayTest, ASecondClientHandsItsLinkToTheFirstAndEnds)
{
    // The client's own executable, as a browser would start it for a link.
    const QString exe = qEnvironmentVariable("TREVO_CLIENT_EXE");
    ASSERT_FALSE(exe.isEmpty());
    // The child gets a fresh home directory and the offscreen platform so it needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), tempPath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(tempPath(QStringLiteral("home")));
    // The running client: this process, listening under that user's name.
    const QString savedHome = qEnvironmentVariable("HOME");
    qputenv("HOME", tempPath(QStringLiteral("home")).toUtf8());
    const QString name = SingleInstance::defaultName();
    qputenv("HOME", savedHome.toUtf8());
    SingleInstance running;
    ASSERT_TRUE(running.claim(name, QString()));
    QStringList received;
    UrlSchemeHandler::instance().addListener([&](const QString &url) { received << url; });

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {QStringLiteral("trevoofficial://auth/callback?token=abc")});
    ASSERT_TRUE(second.waitForStarted(10000));
    // Waits up to 20 s for the child to end by itself; a child still running is killed so it
    // cannot outlive the case, then the assertion reports it.
    const bool ended = spinUntil([&] { return second.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        second.kill();
        second.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the second client kept running";
    EXPECT_EQ(second.exitCode(), 0);
    // The child must exit with 0 and the running instance must pass the full link, query included,
    // to the URL scheme listeners.
    ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QStringList{QStringLiteral("trevoofficial://auth/callback?token=abc")});
}
