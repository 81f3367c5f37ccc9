/*
 * Sets up an in-process client for benchmarks: BenchEnvironment points the configuration at its
 * temporary directory, selects Linux, installs build settings, native utilities and services, then
 * runs local storage initialization to completion; spinUntil pumps the event loop in slices of up
 * to 5 ms until a condition holds or time runs out.
 */
#include "bench_support.h"

#include "app_config.h"
#include "app_wiring.h"
#include "config/path_constant.h"
#include "platform/platform.h"
#include "platform/platform_native_utils.h"
#include "tools/local_storage/local_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

BenchEnvironment::BenchEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("xdg")).toUtf8());
    Platform::setCurrent(PlatformKind::Linux);
    PathConstant::initWith(m_dir.filePath(QStringLiteral("xdg/trevo")));
    AppConfig::instance().setEnvironmentForTesting(Environment::fromBuildSettings());
    PlatformNativeUtils::init();
    wireServices();
    runToEnd(LocalStorage::init());
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}
