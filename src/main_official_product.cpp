// Entry point of the official product build.

#include "app.h"
#include "app_first_frame.h"
#include "app_config.h"
#include "app_qml.h"
#include "app_wiring.h"
#include "common/task.h"
#include "inspector/inspector.h"
#include "platform/linux/desktop_entry.h"
#include "platform/platform.h"
#include "tools/logger/logger_manager.h"
#include "tools/single_instance.h"
#include "tools/system_utils.h"
#include "tools/url_scheme_handler.h"
#include "tools/window_events.h"
#include "tools/window_manager.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace {
// Linux desktops: links of the client's scheme (the browser sign-in's way
// back) open this client.
Task<void> registerSchemeHandler()
{
    const QString scheme = AppConfig::instance().environment().urlScheme;
    const WorkerLog log = co_await DesktopEntry::registerSchemeHandler(scheme);
    for (const QString &line : log.lines)
        writeOperationLog(line);
}

Task<void> startClient(QQmlApplicationEngine &engine, QString startUrl)
{
    co_await AppConfig::instance().init(Environment::fromBuildSettings());
    registerQmlServices();
    MyAppPrepare::instance().build();
    engine.load(QUrl(QStringLiteral("qrc:/AppRoot.qml")));
    if (engine.rootObjects().isEmpty()) {
        QCoreApplication::exit(1);
        co_return;
    }
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    WindowManager::instance().applyTo(window);
    AppFirstFrame::watch(window); // start-up measurement only (TREVO_QUIT_AFTER_FIRST_FRAME=1)
    WindowEvents::instance().attach(window);
    SystemUtils::initSystemTray();
    if (Platform::isLinux())
        registerSchemeHandler().detach();
    Inspector::startIfEnabled(window); // compiled out of the shipped build
    // Started by a link of the client's scheme: the main screen is listening now.
    if (!startUrl.isEmpty())
        UrlSchemeHandler::instance().deliver(startUrl);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Trevo"));
    QApplication::setApplicationName(QStringLiteral("Trevo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("trevo"));
    // A second start hands its link to the running client and ends.
    const QString startUrl = SingleInstance::schemeUrlIn(app.arguments(), Environment::fromBuildSettings().urlScheme);
    SingleInstance instance;
    if (!instance.claim(SingleInstance::defaultName(), startUrl))
        return 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, [] { WindowEvents::instance().showWindow(); });
    wireServices();
    QQmlApplicationEngine engine;
    startClient(engine, startUrl).detach();
    return app.exec();
}
