// Entry point of the official product build.

#include "app.h"
#include "app_config.h"
#include "app_qml.h"
#include "app_wiring.h"
#include "common/task.h"
#include "tools/window_manager.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace {
Task<void> startClient(QQmlApplicationEngine &engine)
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
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Trevo"));
    QApplication::setApplicationName(QStringLiteral("Trevo"));
    wireServices();
    QQmlApplicationEngine engine;
    startClient(engine).detach();
    return app.exec();
}
