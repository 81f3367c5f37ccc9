/*
 * Worker-side helpers for the Windows core. They build its environment, create it in a hidden
 * console of its own, find a core from an earlier run by process id, and stop it with Ctrl+C and
 * then terminate, recording each step in a WorkerLog.
 */
#include "connection/windows/windows_connect_utils.h"

#include "platform/windows/windows_process_utils.h"
#include "platform/windows/windows_system.h"
#include "tools/encrypt_utils.h"

namespace {
// Gives "1 " or "0 ", so flags can be appended to log lines.
QString flag(bool value) { return QString::number(value ? 1 : 0) + QLatin1Char(' '); }
} // namespace

namespace WindowsConnectUtils {

std::vector<std::pair<std::wstring, std::wstring>> coreEnvironment(const QString &homeDir)
{
    return {{L"USERPROFILE", WindowsSystem::wide(homeDir)},
            {L"NORVALE_ENCRYPT_PWD", L"TRUE"},
            {L"NORVALE_ENCRYPT_PWD_KEY", WindowsSystem::wide(EncryptUtils::keyText())}};
}

std::shared_ptr<win32::Process> connect(const QString &homeDir, const QString &configPath, const QString &exePath,
                                        WorkerLog &log)
{
    Q_UNUSED(configPath) // the core finds it under its profile folder
    win32::ProcessStart start;
    start.applicationPath = WindowsSystem::wide(exePath);
    // The command line is only the quoted executable path; the core gets no arguments.
    start.commandLine = win32::quoteArgument(start.applicationPath);
    start.environment = coreEnvironment(homeDir);
    // A console of its own gives Ctrl+C a target apart from the client's. hidden keeps that
    // console out of sight.
    start.newConsole = true;
    start.hidden = true;
    log.add(QStringLiteral("cmd----") + exePath);
    win32::CreateResult created = WindowsSystem::instance().api().createProcess(start);
    if (!created.process) {
        log.add(QStringLiteral("bool connect:错误码---------------") + QString::number(created.error));
        return nullptr;
    }
    // Ownership of the created process moves into a shared_ptr, so the control object and worker
    // lambdas can hold it together.
    return std::shared_ptr<win32::Process>(std::move(created.process));
}

std::shared_ptr<win32::Process> findCore()
{
    const qint64 id = WindowsProcessUtils::getProcessId();
    // A negative id means no running core was found.
    if (id < 0)
        return nullptr;
    return std::shared_ptr<win32::Process>(WindowsSystem::instance().api().openProcess(quint32(id)));
}

StopOutcome stopCore(const std::shared_ptr<win32::Process> &core, const QString &ctrlCLibrary, int graceMs,
                     WorkerLog &log)
{
    log.add(QStringLiteral("开始发送ctrlC"));
    // A null handle and an already exited process both give noCore, and nothing is sent.
    if (!core || core->waitForExit(0))
        return StopOutcome::noCore;
    const win32::CtrlCReport report =
        WindowsSystem::instance().api().sendCtrlC(core->id(), WindowsSystem::wide(ctrlCLibrary));
    log.add(QStringLiteral("FreeConsole---") + flag(report.freeConsole));
    log.add(QStringLiteral("SetConsoleCtrlHandler---") + flag(report.ignoreCtrlC));
    // The detach and library lines are logged only when the console could be attached.
    if (report.attached) {
        log.add(QStringLiteral("AttachConsole---true "));
        if (!report.libraryFound)
            log.add(ctrlCLibrary + QStringLiteral(" missing: sent the console's own Ctrl+C event"));
        log.add(QStringLiteral("FreeConsole2---") + flag(report.freeConsoleAgain));
    }
    log.add(QStringLiteral("SetConsoleCtrlHandler2---") + flag(report.restoreCtrlC));
    // If Ctrl+C did not end the core within graceMs, it is terminated and given a fixed 2000 ms
    // more. Worst case, stopCore waits graceMs plus 2000 ms.
    if (core->waitForExit(graceMs))
        return StopOutcome::exitedOnCtrlC;
    core->terminate(0);
    if (core->waitForExit(2000)) {
        log.add(QStringLiteral("stopConnect: the core ignored Ctrl+C and was terminated"));
        return StopOutcome::terminated;
    }
    log.add(QStringLiteral("stopConnect: the core could not be ended"));
    return StopOutcome::stillRunning;
}

} // namespace WindowsConnectUtils
