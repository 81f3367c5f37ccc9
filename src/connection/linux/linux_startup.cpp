/*
 * Second-stage start and shutdown on Linux, all routed through the current LinuxCoreControl when
 * there is one.
 */
#include "connection/linux/linux_startup.h"

#include "connection/linux/linux_core_control.h"
#include "connection/linux/linux_network_watch.h"
#include "platform/linux/linux_session_end.h"
#include "tools/logger/logger_manager.h"

#include <QCoreApplication>

namespace LinuxStartup {

Task<void> run()
{
    // Awaited first, so a leftover core and its proxy setting are dealt with before network
    // changes are watched or the session-end handler is installed.
    if (LinuxCoreControl *control = LinuxCoreControl::current())
        co_await control->cleanUpEarlierRun();
    LinuxNetworkWatch::instance().listenNetwork();
    LinuxSessionEnd::install(&endSession);
}

void stopForExit()
{
    if (LinuxCoreControl *control = LinuxCoreControl::current())
        control->stopForExit();
}

void endSession()
{
    writeOperationLog(QStringLiteral("the session ends: the core is stopped and the proxy put back"));
    // stopForExit blocks until the core has ended or its grace has run out, so the proxy is put
    // back before the quit is asked for.
    stopForExit();
    QCoreApplication::quit();
}

} // namespace LinuxStartup
