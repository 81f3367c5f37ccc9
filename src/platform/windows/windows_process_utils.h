#pragma once
// Finding and ending the proxy core by its image name (WMI Win32_Process),
// and starting hidden commands. Blocking: run on a worker.

#include "common/thread_utils.h"
#include "platform/windows/windows_system.h"

#include <QList>
#include <memory>

namespace WindowsProcessUtils {
// Ids of every running process with the core's image name, in WMI's order.
// Throws win32::WmiError.
QList<quint32> coreProcessIds();
// The core's process id (the last one listed), -1 when none runs. Throws win32::WmiError.
qint64 getProcessId();
// Terminates the process `id` (exit code 0); false when it could not be opened or ended.
bool killProcessByProcessId(quint32 id);
// Ends every process with the core's image name (one left by an earlier run);
// how many were ended. Throws win32::WmiError.
int killProcessByName(WorkerLog &log);
} // namespace WindowsProcessUtils

namespace WindowsCreateProcessUtils {
// Starts `applicationPath` (a full path) with `arguments` after its quoted
// path, window hidden, and does not wait. Null with "错误码---------------"
// and the error code in the log when it could not be created.
std::unique_ptr<win32::Process> createProcess(const QString &applicationPath, const QString &arguments, WorkerLog &log);
} // namespace WindowsCreateProcessUtils
