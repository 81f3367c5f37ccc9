/*
 * Runs the Windows start steps in order. The blocking clean-up and shortcut work each go to a
 * worker thread, and their collected log lines are written to the operation log back in the
 * coroutine. Network watching starts only after a core and proxy setting left by an earlier run
 * have been dealt with.
 */
#include "connection/windows/windows_startup.h"

#include "common/thread_utils.h"
#include "connection/windows/windows_network_watch.h"
#include "platform/windows/shortcut_utils.h"
#include "platform/windows/windows_process_utils.h"
#include "platform/windows/windows_reg_utils.h"
#include "tools/logger/logger_manager.h"

namespace {
WorkerLog cleanUpEarlierRun()
{
    WorkerLog log;
    try {
        // A throw here is caught and logged, so the proxy check below still runs.
        WindowsProcessUtils::killProcessByName(log);
    } catch (const std::exception &e) {
        log.add(QStringLiteral("killProcessByName failed: ") + QString::fromUtf8(e.what()));
    }
    // A marker still there means an earlier run ended while connected.
    if (WindowsRegUtils::isProxyOurs())
        WindowsRegUtils::cancelProxy(log);
    return log;
}
} // namespace

namespace WindowsStartup {

Task<void> run()
{
    auto cleanUp = [] { return cleanUpEarlierRun(); };
    writeOperationLog(co_await ThreadUtils::run(std::move(cleanUp)));
    WindowsNetworkWatch::instance().listenNetwork();
    auto shortcut = [] {
        WorkerLog log;
        ShortcutUtils::createShortcut(log);
        return log;
    };
    writeOperationLog(co_await ThreadUtils::run(std::move(shortcut)));
}

} // namespace WindowsStartup
