/*
 * Ends the client: a handler set for testing runs instead when one is present; otherwise phones
 * exit with status 0 and other platforms destroy each top-level window, then quit the event loop.
 */
#include "tools/app_utils.h"

#include "tools/device_utils.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

namespace {
std::function<void()> &closeHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void AppUtils::closeApp()
{
    if (closeHandler()) {
        closeHandler()();
        return;
    }
    if (DeviceUtils::isPhone())
        std::exit(0);
    for (QWindow *window : QGuiApplication::topLevelWindows())
        window->destroy();
    QCoreApplication::quit();
}

void AppUtils::setCloseHandlerForTesting(std::function<void()> handler) { closeHandler() = std::move(handler); }
