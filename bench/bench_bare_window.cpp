// The yardstick of the start-up and memory benchmarks: a bare Qt Quick
// Controls window that shows one page. With TREVO_QUIT_AFTER_FIRST_FRAME=1 it
// prints the monotonic time of its first frame ("first-frame-ns") and quits,
// as the client does; otherwise it stays open.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

namespace {
const char *const kPage = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 720; visible: true
    Page {
        anchors.fill: parent
        header: Label { text: "Trevo"; padding: 12 }
        Label { anchors.centerIn: parent; text: "One page" }
    }
}
)";

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(kPage);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (window && qEnvironmentVariable("TREVO_QUIT_AFTER_FIRST_FRAME") == QLatin1String("1")) {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
            std::printf("first-frame-ns %lld\nmain-view-frame-ns %lld\n", monotonicNs(), monotonicNs());
            std::fflush(stdout);
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }
    return app.exec();
}
