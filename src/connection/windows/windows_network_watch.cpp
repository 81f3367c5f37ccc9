/*
 * Supplies the Windows side of the network watch: its log hooks write operation-log lines stamped
 * with the display time, and its reaction asks the current core control, when there is one, to
 * look for the core's adapter.
 */
#include "connection/windows/windows_network_watch.h"

#include "common/date_time_text.h"
#include "connection/windows/windows_core_control.h"
#include "tools/logger/logger_manager.h"

WindowsNetworkWatch &WindowsNetworkWatch::instance()
{
    static WindowsNetworkWatch watch;
    return watch;
}

void WindowsNetworkWatch::logChange(const QString &kind)
{
    writeOperationLog(QStringLiteral("网络发生变化：") + kind + QStringLiteral("---") + DateTimeText::display());
}

void WindowsNetworkWatch::react()
{
    // Detached, so the reaction returns without waiting for the DNS step to finish.
    if (WindowsCoreControl *control = WindowsCoreControl::current())
        control->refreshDns().detach();
}

void WindowsNetworkWatch::logRestart() { writeOperationLog(QStringLiteral("取消定时任务---") + DateTimeText::display()); }

void WindowsNetworkWatch::logSettled(const QString &kind)
{
    writeOperationLog(QStringLiteral("curConnectivityResult----") + kind);
    writeOperationLog(QStringLiteral("定时任务执行---") + DateTimeText::display());
}
