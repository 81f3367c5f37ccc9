/*
 * Finds and ends a core process left over from an earlier run, using the id in its pid file.
 * readPidFile parses the id, and a PidFd then holds that process so its id cannot pass to another
 * process during the check. executableOf reads the process's /proc exe link, and stopLeftoverCore
 * compares it with the canonical core path. It then sends SIGINT and, if that fails, SIGKILL,
 * waiting on the descriptor after each. The pid file is removed in every outcome except
 * stillRunning.
 */
#include "platform/linux/linux_process_utils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Holds a process by a pidfd (Linux 5.3): it stays this process even after
// it ends, so its id can no longer name anyone else.
class PidFd {
public:
    // m_fd is -1 when pidfd_open fails, for instance when no process has that id or the kernel
    // lacks the call; valid() reports that.
    explicit PidFd(qint64 pid) : m_fd(int(::syscall(SYS_pidfd_open, pid_t(pid), 0))) {}
    ~PidFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PidFd(const PidFd &) = delete;
    PidFd &operator=(const PidFd &) = delete;

    bool valid() const { return m_fd >= 0; }
    // Signals through the descriptor, so the signal reaches the held process rather than whatever
    // now owns its numeric id.
    bool signal(int number) const { return ::syscall(SYS_pidfd_send_signal, m_fd, number, nullptr, 0) == 0; }
    // True once the process has ended (the descriptor turns readable).
    bool waitForExit(int ms) const
    {
        // With ms 0, poll only checks without waiting; a negative ms would wait without limit.
        pollfd entry{m_fd, POLLIN, 0};
        for (;;) {
            const int ready = ::poll(&entry, 1, ms);
            if (ready >= 0)
                return ready > 0;
            // After EINTR the wait starts again with the full ms, so signals can stretch the total
            // time.
            if (errno != EINTR)
                return false;
        }
    }

private:
    int m_fd;
};

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // When the path cannot be resolved, for example because the file is missing, the text as given
    // is compared instead.
    return resolved.isEmpty() ? path : resolved;
}
} // namespace

namespace LinuxProcessUtils {

std::optional<qint64> readPidFile(const QString &pidFile)
{
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    // Only the first line counts: "1234\n" gives 1234, while "abc", "0", "1" or a negative number
    // give no value, so ids of 1 and below are never acted on.
    const qint64 pid = QString::fromLatin1(file.readLine()).trimmed().toLongLong(&ok);
    if (!ok || pid <= 1)
        return std::nullopt;
    return pid;
}

QString executableOf(qint64 pid)
{
    const QByteArray link = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/exe");
    char target[4096];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    // A link target that fills the whole buffer may be cut short, so it is treated like an error
    // and gives "".
    if (size <= 0 || size == ssize_t(sizeof target))
        return {};
    return QFile::decodeName(QByteArray(target, int(size)));
}

LeftoverOutcome stopLeftoverCore(const QString &pidFile, const QString &corePath, int graceMs, WorkerLog &log)
{
    const std::optional<qint64> pid = readPidFile(pidFile);
    if (!pid) {
        QFile::remove(pidFile);
        return LeftoverOutcome::none;
    }
    const PidFd process(*pid);
    if (!process.valid()) { // gone already
        QFile::remove(pidFile);
        return LeftoverOutcome::none;
    }
    // Read while the pidfd holds the process: if it is still running after
    // the read, the id was its own when the link was read.
    const QString executable = executableOf(*pid);
    // A zero wait only checks: true means the process ended between pidfd_open and here.
    const bool alive = !process.waitForExit(0);
    if (!alive) {
        QFile::remove(pidFile);
        return LeftoverOutcome::none;
    }
    // An empty executable means the link could not be read, and it counts as not the core; the
    // process is then left running.
    if (executable.isEmpty() || executable != canonical(corePath)) {
        log.add(QStringLiteral("leftover core: process ") + QString::number(*pid) + QStringLiteral(" runs \"") + executable
                + QStringLiteral("\", not the core; left alone"));
        QFile::remove(pidFile);
        return LeftoverOutcome::notOurs;
    }
    log.add(QStringLiteral("leftover core: stopping process ") + QString::number(*pid) + QStringLiteral(" of an earlier run"));
    // SIGINT gives the core graceMs to stop by itself; the wait after SIGKILL is a fixed 2000 ms,
    // whatever graceMs is.
    if (process.signal(SIGINT) && process.waitForExit(graceMs)) {
        QFile::remove(pidFile);
        return LeftoverOutcome::stopped;
    }
    if (process.signal(SIGKILL) && process.waitForExit(2000)) {
        log.add(QStringLiteral("leftover core: it ignored SIGINT and was killed"));
        QFile::remove(pidFile);
        return LeftoverOutcome::stopped;
    }
    // The pid file is kept here, so a later call can try again.
    log.add(QStringLiteral("leftover core: process ") + QString::number(*pid) + QStringLiteral(" could not be ended"));
    return LeftoverOutcome::stillRunning;
}

} // namespace LinuxProcessUtils
