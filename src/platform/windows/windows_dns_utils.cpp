/*
 * Builds the netsh command that gives the core's virtual adapter its static DNS server, runs it
 * through the hidden-process starter and turns the wait and the exit code into one success flag,
 * logging each outcome.
 */
#include "platform/windows/windows_dns_utils.h"

#include "platform/windows/windows_process_utils.h"
#include "platform/windows/windows_system.h"

namespace WindowsDnsUtils {

QString dnsCommandArguments()
{
    return QStringLiteral(R"(interface ip set dns name="trevo" source=static addr=198.18.0.2 register=primary)");
}

bool setDns(WorkerLog &log, int timeoutMs)
{
    WindowsSystem &system = WindowsSystem::instance();
    const QString netsh = WindowsSystem::joinPath(system.systemDirectory(), QStringLiteral("netsh.exe"));
    WorkerLog started;
    // The starter writes to a separate log whose lines are passed on only when the start fails.
    const auto process = WindowsCreateProcessUtils::createProcess(netsh, dnsCommandArguments(), started);
    if (!process) {
        for (const QString &line : started.lines)
            log.add(QStringLiteral("setDNS") + line);
        return false;
    }
    if (!process->waitForExit(timeoutMs)) {
        log.add(QStringLiteral("setDNS: netsh did not finish within %1 ms").arg(timeoutMs));
        return false;
    }
    // A missing exit code becomes quint32(-1), which is never 0, so it counts as failure.
    const quint32 code = process->exitCode().value_or(quint32(-1));
    log.add(QStringLiteral("setDNS: netsh exit code ") + QString::number(code));
    return code == 0;
}

} // namespace WindowsDnsUtils
