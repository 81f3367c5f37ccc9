#include "app_first_frame.h"

#include "app.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {
long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Shared with the render thread, which emits the frame signals.
struct FrameWatch {
    std::atomic<bool> ready{false};          // "show main view" has happened (UI thread)
    std::atomic<bool> syncedAfterReady{false}; // a scene with the main view went to the renderer
    std::atomic<bool> firstSeen{false};
    std::atomic<bool> done{false};
};
} // namespace

void AppFirstFrame::watch(QQuickWindow *window)
{
    if (!window || qEnvironmentVariable("TREVO_QUIT_AFTER_FIRST_FRAME") != QLatin1String("1"))
        return;
    auto watch = std::make_shared<FrameWatch>();
    watch->ready = MyAppPrepare::instance().ready();
    // Connected after the view's own binding, so the main view exists when this runs.
    QObject::connect(&MyAppPrepare::instance(), &MyAppPrepare::readyChanged, window,
                     [watch] { watch->ready = MyAppPrepare::instance().ready(); });
    QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [watch] {
        if (watch->ready)
            watch->syncedAfterReady = true;
    }, Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [watch] {
        const long long now = monotonicNs();
        if (!watch->firstSeen.exchange(true)) {
            std::printf("first-frame-ns %lld\n", now);
            std::fflush(stdout);
        }
        if (!watch->syncedAfterReady || watch->done.exchange(true))
            return;
        std::printf("main-view-frame-ns %lld\n", now);
        std::fflush(stdout);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}
