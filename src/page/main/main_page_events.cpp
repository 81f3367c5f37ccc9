/*
 * Registers the main screen's listeners with the window events and the URL scheme handler on
 * construction, keeping the two listener ids so the destructor can remove them. Window close,
 * minimise and restore are wired only on Windows, macOS and Linux; the lifecycle and URL listeners
 * are wired everywhere. Closing the window hides it when the tray is visible and otherwise runs
 * the exit sequence.
 */
#include "page/main/main_page_events.h"

#include "page/main/app_exit.h"
#include "platform/platform.h"
#include "session/event_utils.h"
#include "session/web_authentication.h"
#include "tools/logger/logger_manager.h"
#include "tools/system_utils.h"
#include "tools/url_scheme_handler.h"
#include "tools/window_events.h"

namespace {
bool hasWindowEvents() { return Platform::isWindows() || Platform::isMacOS() || Platform::isLinux(); }
} // namespace

MainPageEvents::MainPageEvents(QObject *parent) : QObject(parent)
{
    WindowEvents &window = WindowEvents::instance();
    WindowEvents::Listener listener;
    listener.onLifecycle = [this](const QString &state) { didChangeAppLifecycleState(state); };
    if (hasWindowEvents()) {
        listener.onWindowClose = [this] { onWindowClose(); };
        listener.onWindowMinimize = [this] { onWindowMinimize(); };
        listener.onWindowRestore = [this] { onWindowRestore(); };
        // macOS closes its window itself; elsewhere the close is ours to decide.
        window.setPreventClose(!Platform::isMacOS());
    }
    m_windowListener = window.addListener(std::move(listener));
    // Sent each time a main screen opens, not once per process.
    EventUtils::setAppLaunchEvent().detach();
    m_urlListener = UrlSchemeHandler::instance().addListener([this](const QString &url) { onUrlReceived(url); });
}

MainPageEvents::~MainPageEvents()
{
    WindowEvents::instance().removeListener(m_windowListener);
    SystemUtils::closeTray();
    UrlSchemeHandler::instance().removeListener(m_urlListener);
}

void MainPageEvents::onWindowClose()
{
    writeOperationLog(QStringLiteral("onWindowClose"));
    // macOS needs no decision here, since setPreventClose was left false for it.
    if (Platform::isMacOS())
        return;
    // Hiding is only safe where the tray can bring the window back.
    if (SystemUtils::getTray().isVisible())
        WindowEvents::instance().hideWindow();
    else
        AppExit::exitSequence().detach();
}

// Minimise and restore are only logged.
void MainPageEvents::onWindowMinimize() { writeOperationLog(QStringLiteral("onWindowMinimize")); }

void MainPageEvents::onWindowRestore() { writeOperationLog(QStringLiteral("onWindowRestore")); }

void MainPageEvents::didChangeAppLifecycleState(const QString &state)
{
    writeOperationLog(QStringLiteral("didChangeAppLifecycleState----") + state);
}

void MainPageEvents::onUrlReceived(const QString &url)
{
    // The query may carry a sign-in token.
    writeOperationLog(QStringLiteral("Url received: ") + WebAuthentication::withoutQuery(url) + QStringLiteral(")"));
}
