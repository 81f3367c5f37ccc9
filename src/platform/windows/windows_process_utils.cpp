/*
 * Lists the core's processes by matching the name in every WMI Win32_Process row against the
 * core's image name, ignoring case, and then picks from that list or ends its processes. A
 * separate helper starts a program hidden and does not wait for it. Both kill paths depend on the
 * listing, so a WMI failure there propagates out of them before any process is ended.
 */
#include "platform/windows/windows_process_utils.h"

namespace WindowsProcessUtils {

QList<quint32> coreProcessIds()
{
    QList<quint32> ids;
    const QString image = QString::fromWCharArray(win32::coreImageName);
    const auto rows = WindowsSystem::instance().wmiQuery(QStringLiteral("select * from Win32_Process"),
                                                         {QStringLiteral("name"), QStringLiteral("processId")});
    for (const QVariantMap &row : rows) {
        if (row.value(QStringLiteral("name")).toString().compare(image, Qt::CaseInsensitive) == 0)
            ids.append(row.value(QStringLiteral("processId")).toUInt());
    }
    return ids;
}

qint64 getProcessId()
{
    const QList<quint32> ids = coreProcessIds();
    // qint64 holds every quint32 id and still leaves -1 free to mean none.
    return ids.isEmpty() ? -1 : qint64(ids.last());
}

bool killProcessByProcessId(quint32 id)
{
    const auto process = WindowsSystem::instance().api().openProcess(id);
    return process && process->terminate(0);
}

int killProcessByName(WorkerLog &log)
{
    int ended = 0;
    for (const quint32 id : coreProcessIds()) {
        const bool killed = killProcessByProcessId(id);
        log.add(QStringLiteral("killProcessByName: core %1 %2").arg(id).arg(killed ? "ended" : "could not be ended"));
        // A failure is logged but does not stop the loop, so each listed process gets exactly one
        // attempt.
        ended += killed ? 1 : 0;
    }
    return ended;
}

} // namespace WindowsProcessUtils

namespace WindowsCreateProcessUtils {

std::unique_ptr<win32::Process> createProcess(const QString &applicationPath, const QString &arguments, WorkerLog &log)
{
    win32::ProcessStart start;
    start.applicationPath = WindowsSystem::wide(applicationPath);
    // The quoted program path leads the command line as its first argument; with empty arguments
    // the line is that path alone.
    start.commandLine = win32::quoteArgument(start.applicationPath);
    if (!arguments.isEmpty())
        start.commandLine += L" " + WindowsSystem::wide(arguments);
    start.hidden = true;
    win32::CreateResult created = WindowsSystem::instance().api().createProcess(start);
    if (!created.process)
        log.add(QStringLiteral("错误码---------------") + QString::number(created.error));
    return std::move(created.process);
}

} // namespace WindowsCreateProcessUtils
