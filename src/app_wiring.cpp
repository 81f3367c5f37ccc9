/*
 * Hands the lower layers the callbacks through which they reach the layers above. Native channel
 * calls go to the logger and the status reports, and the network hooks read the current user and
 * report errors to analytics. The session hooks let the global state restore, clear and close a
 * session, and Global receives the database and platform start-up steps to run later. The tray's
 * exit action, the update hooks and the browser sign-in listener are attached last, then the page
 * routes are installed.
 */
#include "app_wiring.h"

#include "common/task.h"
#include "connection/connect_utils.h"
#include "connection/core_control.h"
#include "connection/dbutils.h"
#include "connection/native_reports.h"
#include "connection/linux/linux_startup.h"
#include "connection/windows/windows_startup.h"
#include "platform/platform.h"
#include "global/global_state.h"
#include "module/entity_registry.h"
#include "network/net_hooks.h"
#include "network/request/ip_info_api.h"
#include "platform/channel_utils.h"
#include "platform/client/client_manager.h"
#include "router/app_pages.h"
#include "page/main/home/home_logic.h"
#include "session/event_utils.h"
#include "session/login_utils.h"
#include "session/push_utils.h"
#include "session/user_utils.h"
#include "session/websocket_utils.h"
#include "tools/global.h"
#include "tools/logger/logger_manager.h"
#include "page/update_download/update_download_dialog_logic.h"
#include "page/update_download/version_check.h"
#include "tools/dialog_utils.h"
#include "tools/update_utils.h"
#include "page/main/app_exit.h"
#include "session/scheme_web_authentication.h"
#include "tools/system_utils.h"
#include "tools/url_scheme_handler.h"

#include <QCoreApplication>

namespace {
// Before an update: a connection in any state but unConnected is stopped.
Task<void> stopConnectionForUpdate()
{
    // Nothing to stop, so no loading dialog is shown either.
    if (GlobalState::instance().isUnConnected())
        co_return;
    DialogUtils::showLoading();
    // The state is set to unConnected only when closeConnect reports success; after a failed stop
    // the shown state stays as it was.
    const bool stopped = co_await CoreControl::instance().closeConnect();
    DialogUtils::dismissDialog(QStringLiteral("update"));
    if (stopped)
        GlobalState::instance().connectState = ConnectState::unConnected();
}

Task<void> refreshIpInfo()
{
    // Only the refresh itself is wanted; the result is dropped, and this function becomes the
    // network layer's refreshIpInfo hook below.
    const auto ignored = co_await IpInfoAPi::instance().getIpInfoAsync(false);
    (void)ignored;
}

// The GeoIP database, then push notifications: their set-up returns once its
// handlers are in place and never waits for the user's permission answer.
Task<void> databaseThenPushSetUp()
{
    // The database is awaited before push set-up begins, so the two never run at the same time.
    co_await DBUtils::instance().initMMDB();
    co_await PushUtils::instance().init();
}
} // namespace

void wireServices()
{
    JsonConvert::instance().registerEntities(entityRegistry());
    // Failures of tasks nobody awaits are written to the operation log at error level, instead of
    // the default warning output.
    TaskRuntime::setUnobservedFailureReporter(
        [](const std::string &text) { writeOperationLog(QString::fromStdString(text), LogLevel::error); });

    // Each handler is keyed by the method name that native code calls on the channel; nativeLog
    // passes its arguments to the logger and returns the logger's result.
    ChannelUtils::setCallHandler(QStringLiteral("nativeLog"), [](const QVariant &arguments) {
        return LoggerManager::instance().writeNativeLogCall(arguments);
    });
    ChannelUtils::setCallHandler(QStringLiteral("updateVPNStatus"), &NativeReports::updateVPNStatus);
    ChannelUtils::setCallHandler(QStringLiteral("websocketOffline"), &NativeReports::websocketOffline);

    NetHooks &net = NetHooks::current();
    // The lambda is evaluated on each call, so the network layer always gets the user module's
    // current value.
    net.currentUser = [] { return UserUtils::userModule().value(); };
    net.newToken = [](const QString &token) { UserUtils::refreshToken(token); };
    // The analytics task is detached, so the caller reporting the error never waits for it.
    net.networkError = [](const QString &url, const QString &parameters, const QString &response) {
        EventUtils::setNetworkErrorEvent(url, parameters, response).detach();
    };
    net.refreshIpInfo = refreshIpInfo;

    GlobalState::SessionHooks session;
    session.restoreSession = [] { return UserUtils::checkUserLogin(); };
    session.clearUserCache = [] {
        ConnectUtils::clearCachedResponses();
        UserUtils::clearUserCache();
    };
    // The stop is fire-and-forget here: unlike the update path, its result is not checked.
    session.closeConnect = [] { CoreControl::instance().closeConnect().detach(); };
    session.closePushChannel = [] { WebsocketUtils::dispose(); };
    session.onConnected = [] { EventUtils::setStartAccelerateEvent().detach(); };
    GlobalState::instance().setSessionHooks(std::move(session));

    // Both steps are handed over without being called; when they run is up to Global.
    Global::setDatabaseStep(databaseThenPushSetUp);
    // Only Windows and Linux have a platform step; on any other system the task finishes at once.
    Global::setPlatformStep([]() -> Task<void> {
        if (Platform::isWindows())
            co_await WindowsStartup::run();
        else if (Platform::isLinux())
            co_await LinuxStartup::run();
    });
    // Linux: the core stopped and the desktop's proxy put back before the client ends.
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &LinuxStartup::stopForExit);
    ConnectUtils::defaultInterfaceName = [] { return ClientManager::client().getDefaultInterfaceName(); };
    HomeLogic::openBrowserSignIn = [] { LoginUtils::toLoginH5(); };
    HomeLogic::startVersionCheck = [] { VersionCheck::homeCheck().detach(); };
    // The update flow gets two hooks: the connection stop above and the download dialog's opener.
    UpdateUtils::setHooks({stopConnectionForUpdate, &UpdateDownloadDialogLogic::open});
    SystemUtils::getTray().setExitAction([] { AppExit::exitSequence().detach(); });
    // Browser sign-in callbacks arrive as links of the client's scheme.
    UrlSchemeHandler::instance().addListener([](const QString &url) { SchemeWebAuthentication::instance().deliver(url); });

    AppPages::install();
}
