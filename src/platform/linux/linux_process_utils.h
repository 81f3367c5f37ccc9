#pragma once
// A core left running by an earlier run of the client (one that crashed):
// its id is in a pid file, and it is ended only when that id still belongs
// to the core's executable. The process is held through a pidfd from the
// check on, so an id reused by an unrelated process is never signalled.
// Blocking; run on a worker.

#include "common/thread_utils.h"

#include <optional>

namespace LinuxProcessUtils {

std::optional<qint64> readPidFile(const QString &pidFile);

// Where /proc/<pid>/exe points, "" when it cannot be read.
QString executableOf(qint64 pid);

enum class LeftoverOutcome { none, stopped, notOurs, stillRunning };

// SIGINT to the process of the pid file when it runs `corePath`, SIGKILL
// after `graceMs`. The pid file is removed unless the core is still running.
LeftoverOutcome stopLeftoverCore(const QString &pidFile, const QString &corePath, int graceMs, WorkerLog &log);

} // namespace LinuxProcessUtils
