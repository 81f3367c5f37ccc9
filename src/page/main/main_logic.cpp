/*
 * Holds the main screen's state and makes the home and settings controllers on first use, as
 * children so they are destroyed with it. onReady creates the event listeners once per MainLogic.
 * Once per process it also runs the second-stage start: global init, then the native connect
 * result, then the stored connect type.
 */
#include "page/main/main_logic.h"

#include "connection/connect_utils.h"
#include "global/global_state.h"
#include "page/main/main_page_events.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "tools/global.h"
#include "tools/logger/logger_manager.h"

#include <QPointer>

MainLogic::MainLogic(QObject *parent) : QObject(parent), m_state(new MainState(this)) {}

HomeLogic &MainLogic::home()
{
    if (!m_home)
        m_home = new HomeLogic(this);
    return *m_home;
}

SettingsLogic &MainLogic::settings()
{
    if (!m_settings)
        m_settings = new SettingsLogic(this);
    return *m_settings;
}

void MainLogic::onReady()
{
    // The screen is on show: from now on it hears the window, the lifecycle
    // and the client's links, until it closes.
    if (!m_events)
        m_events = new MainPageEvents(this);
    static bool started = false;
    if (started)
        return;
    started = true;
    // The controller is passed as a QPointer parameter, which the coroutine keeps in its frame, so
    // a screen closed during the awaits is noticed rather than used.
    [](QPointer<MainLogic> self) -> Task<void> {
        co_await Global::init();
        // Android and iOS: a tunnel native code kept running shows as connected.
        std::optional<bool> running;
        try {
            running = co_await PlatformNativeUtils::getConnectResult();
        } catch (const std::exception &e) {
            writeOperationLog(QStringLiteral("getConnectResult failed: ") + QString::fromUtf8(e.what()));
        }
        // A failed or empty query reaches connectStatChanged as unknown, which shows unConnected.
        if ((Platform::isAndroid() || Platform::isIOS()) && self)
            self->connectStatChanged(running);
        GlobalState::instance().connectType = ConnectUtils::getConnectType();
    }(this).detach();
}

void MainLogic::connectStatChanged(std::optional<bool> connected)
{
    GlobalState::instance().connectState =
        connected.value_or(false) ? ConnectState::connected() : ConnectState::unConnected();
}

void MainLogic::onBottomBarClick(int index) { m_state->currentIndex = index; }
