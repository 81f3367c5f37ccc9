/*
 * Linux side of NetworkWatch: each change, restart and settle is written to the operation log with
 * a display timestamp, and a change rechecks the core while connected.
 */
#include "connection/linux/linux_network_watch.h"

#include "common/date_time_text.h"
#include "connection/linux/linux_core_control.h"
#include "global/global_state.h"
#include "tools/logger/logger_manager.h"

LinuxNetworkWatch &LinuxNetworkWatch::instance()
{
    static LinuxNetworkWatch watch;
    return watch;
}

void LinuxNetworkWatch::logChange(const QString &kind)
{
    // For example, a change to Wi-Fi logs "network changed: wifi---" followed by the display time.
    writeOperationLog(QStringLiteral("network changed: ") + kind + QStringLiteral("---") + DateTimeText::display());
}

void LinuxNetworkWatch::react()
{
    // There is nothing to recheck without a LinuxCoreControl or outside the connected state. The
    // recheck is detached so the change handler returns at once.
    LinuxCoreControl *control = LinuxCoreControl::current();
    if (control && GlobalState::instance().isConnected())
        control->recheckCore().detach();
}

void LinuxNetworkWatch::logRestart()
{
    writeOperationLog(QStringLiteral("network settle timer restarted---") + DateTimeText::display());
}

void LinuxNetworkWatch::logSettled(const QString &kind)
{
    writeOperationLog(QStringLiteral("network settled: ") + kind + QStringLiteral("---") + DateTimeText::display());
}
