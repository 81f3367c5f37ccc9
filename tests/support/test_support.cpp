/*
 * Provides the event-loop helpers behind waitFor and the base fixture that every test derives
 * from. SetUp redirects HOME and XDG_CONFIG_HOME into the case's temporary directory, sets the
 * platform to Linux and roots the paths there. It then resets the process-wide services. TearDown
 * drains pending events and resets those services again, so no state passes from one case to the
 * next.
 */
#include "support/test_support.h"

#include "app.h"
#include "config/path_constant.h"
#include "connection/core_control.h"
#include "connection/dbutils.h"
#include "connection/windows/windows_network_watch.h"
#include "platform/windows/windows_system.h"
#include "session/push_utils.h"
#include "session/websocket_manager.h"
#include "global/global_state.h"
#include "platform/platform.h"
#include "tools/navigator.h"
#include "session/user_utils.h"
#include "tools/dialog_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"
#include "tools/system_utils.h"
#include "tools/url_launcher.h"
#include "tools/url_scheme_handler.h"
#include "tools/window_events.h"

#include <QDir>
#include <QFile>
#include <QThread>

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // done is checked before the clock, so a condition that already holds returns true even with a
    // time-out of 0.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // WaitForMoreEvents blocks for up to 20 ms when idle instead of spinning. Because the
        // deadline is checked only between rounds, a time-out can overshoot by about one round.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void drainEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Never blocks waiting for events; it keeps processing for the full ms, so events posted
    // during the drain still run.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void TrevoTest::SetUp()
{
    // An invalid temporary directory would leave HOME and the paths below pointing outside the
    // case's folder.
    ASSERT_TRUE(m_temp.isValid());
    qputenv("XDG_CONFIG_HOME", m_temp.filePath(QStringLiteral("xdg")).toUtf8());
    qputenv("HOME", m_temp.filePath(QStringLiteral("home")).toUtf8());
    QDir().mkpath(m_temp.filePath(QStringLiteral("home")));
    // Cases that need another platform set it after this base SetUp.
    Platform::setCurrent(PlatformKind::Linux);
    PathConstant::initWith(m_temp.filePath(QStringLiteral("xdg/trevo")));
    LoggerManager::instance().resetForTesting();
    resetProcessState();
}

void TrevoTest::TearDown()
{
    // Gives callbacks queued by the case a moment to run before the services they touch are reset.
    drainEvents(5);
    resetProcessState();
}

void TrevoTest::resetProcessState()
{
    // Cases share one process when a test binary runs whole: nothing a case
    // leaves in the process-wide services may reach the next one.
    MyAppPrepare::instance().resetForTesting();
    GlobalState::instance().resetForTesting();
    UserUtils::userModule().resetForTesting(std::nullopt);
    UserUtils::rememberedAccount.clear();
    UserUtils::rememberedPassword.clear();
    LocalStorage::resetForTesting();
    // Before the navigator: its fresh main screen registers its listeners again.
    WindowEvents::instance().resetForTesting();
    UrlSchemeHandler::instance().resetForTesting();
    SystemUtils::resetForTesting();
    UrlLauncher::setLauncherForTesting({});
    Navigator::instance().resetForTesting();
    DialogUtils::instance().resetForTesting();
    ToastUtils::instance().resetForTesting();
    DBUtils::instance().resetForTesting();
    // The Windows variant: a fresh simulated system (its registry file in
    // this case's folder) and no core control or network timer left over.
    CoreControl::setInstanceForTesting(nullptr);
    WindowsSystem::setInstance(nullptr);
    WindowsNetworkWatch::instance().resetForTesting();
    PathConstant::setAssetsDirForTesting({});
    WebsocketManager::instance().resetForTesting();
    PushUtils::instance().resetForTesting();
}

QString TrevoTest::configDir() const { return PathConstant::configDirPath(); }

QString TrevoTest::tempPath(const QString &name) const { return m_temp.filePath(name); }

QString TrevoTest::operationLogText() const
{
    QFile file(PathConstant::operationLogPath());
    // A missing or unreadable log is not an error: callers get an empty text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
