/*
 * Runs real Linux processes for the simulation and tracks them in one process-wide table keyed by
 * pid, whose shared ChildRecord entries are also held by every ChildHandle of the process.
 * spawnChild starts a child with posix_spawn, opens a pidfd while the pid cannot yet be reused,
 * and enters the record. Every query first calls reapEndedChildren, then refreshLocked under the
 * table mutex; for our own children that step reaps with waitpid, and for other processes it polls
 * the pidfd or reads /proc. markEnded stores the exit code once and drops the pid from the table.
 * terminate records its code before SIGKILL so that the reaped status maps back to it.
 */
#include "platform/windows/win32/simulated/child_processes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace win32::simulated {

// One process as seen by every handle of it. pid, pidfd, ours and both paths are set before the
// record is shared; the rest changes only under the table mutex.
struct ChildRecord {
    pid_t pid = 0;
    int pidfd = -1; // -1 where the kernel has no pidfd_open: the pid is used instead
    bool ours = false; // started by this layer: we are its parent and reap it
    std::wstring applicationPath;
    std::wstring commandLine;
    // Guarded by the table's mutex.
    bool ended = false;
    std::uint32_t exitCode = 0;
    // Set by the first successful terminate; a SIGKILL death or a lost status then reports this
    // code instead of 128 + 9.
    std::optional<std::uint32_t> terminateCode;

    // The record owns its pidfd, so the pidfd stays open as long as any handle or the table still
    // holds the record.
    ~ChildRecord()
    {
        if (pidfd >= 0)
            ::close(pidfd);
    }
};

namespace {
constexpr ErrorCode errorFileNotFound = 2;
constexpr ErrorCode errorAccessDenied = 5;
constexpr ErrorCode errorGenFailure = 31;
constexpr ErrorCode errorBadExeFormat = 193;
constexpr int terminateWaitMs = 2000;

struct Table {
    std::mutex mutex;
    std::map<pid_t, std::shared_ptr<ChildRecord>> running; // started, not yet reaped
};

Table &table()
{
    // Never destroyed: handles may outlive every other static.
    static Table *instance = new Table;
    return *instance;
}

// Returns a pidfd, or -1 with errno set; ENOSYS is what openAnyProcess treats as the call being
// missing rather than the process.
int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// With a pidfd the signal reaches this exact process even if its pid has been reused; without one
// it goes by pid. True when the signal was sent.
bool sendSignal(const ChildRecord &child, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (child.pidfd >= 0)
        return ::syscall(SYS_pidfd_send_signal, child.pidfd, signal, nullptr, 0) == 0;
#endif
    return ::kill(child.pid, signal) == 0;
}

// 'Z' (zombie), 'X' (dead) or the state of a live process; 0 when none.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The command name in parentheses may itself hold ')' or spaces, so the state is read two
    // characters after the last ')'. In "42 (a) b) S 1" that gives 'S'.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return 0;
    return line[close + 2];
}

// Worked cases: exit 3 gives 3; SIGINT gives 130; SIGKILL after terminate(7) gives 7; SIGKILL from
// elsewhere gives 137. A status that is neither an exit nor a signal gives unknownExitCode.
std::uint32_t exitCodeFromStatus(int status, const ChildRecord &child)
{
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGKILL && child.terminateCode)
            return *child.terminateCode;
        return signalExitBase + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return unknownExitCode;
}

// The caller holds the table mutex. Only our children are in the table; the record itself lives on
// in its handles with the stored code.
void markEnded(ChildRecord &child, std::uint32_t exitCode)
{
    child.ended = true;
    child.exitCode = exitCode;
    if (child.ours)
        table().running.erase(child.pid);
}

// Updates `child` from the system; the table's mutex is held.
void refreshLocked(ChildRecord &child)
{
    // An ended record is final, so no later refresh overwrites its code or waits on a pid the
    // system may have reused.
    if (child.ended)
        return;
    if (child.ours) {
        int status = 0;
        // With WNOHANG this returns 0 while the child still runs, and the record is left as it is.
        const pid_t reaped = ::waitpid(child.pid, &status, WNOHANG);
        if (reaped == child.pid)
            markEnded(child, exitCodeFromStatus(status, child));
        else if (reaped < 0 && errno == ECHILD) // reaped by someone else: the status is lost
            markEnded(child, child.terminateCode.value_or(unknownExitCode));
        return;
    }
    // For a process that is not ours no exit status can be had. A readable pidfd, or a missing,
    // zombie or dead /proc entry, counts as ended.
    bool gone = false;
    if (child.pidfd >= 0) {
        pollfd entry{child.pidfd, POLLIN, 0};
        gone = ::poll(&entry, 1, 0) > 0;
    } else {
        const char state = processState(child.pid);
        gone = state == 0 || state == 'Z' || state == 'X';
    }
    if (gone)
        markEnded(child, child.terminateCode.value_or(unknownExitCode));
}

// Returns true once the child has ended, false when timeoutMs passes first; a negative timeout
// checks only once. Each round reaps and refreshes under the lock, then waits outside it so that
// other threads can take the lock. A pidfd turns readable when the process exits, so the poll
// wakes early and the next round reaps.
bool waitForEnd(const std::shared_ptr<ChildRecord> &child, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        reapEndedChildren();
        {
            std::lock_guard lock(table().mutex);
            refreshLocked(*child);
            if (child->ended)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Short slices: a status taken by another thread shows on the next round.
        const int slice = static_cast<int>(std::min<long long>(left, child->pidfd >= 0 ? 250 : 10));
        if (child->pidfd >= 0) {
            pollfd entry{child->pidfd, POLLIN, 0};
            ::poll(&entry, 1, slice);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        }
    }
}

// A handle to one ChildRecord; other handles and the table share the same record, so all of them
// see the same state and code.
class ChildHandle final : public Process {
public:
    explicit ChildHandle(std::shared_ptr<ChildRecord> child) : m_child(std::move(child)) {}

    std::uint32_t id() const override { return static_cast<std::uint32_t>(m_child->pid); }

    bool waitForExit(int timeoutMs) override { return waitForEnd(m_child, timeoutMs); }

    // Returns nullopt while the process runs; once it has ended, the stored code, which is the
    // same for every handle.
    std::optional<std::uint32_t> exitCode() override
    {
        reapEndedChildren();
        std::lock_guard lock(table().mutex);
        refreshLocked(*m_child);
        if (!m_child->ended)
            return std::nullopt;
        return m_child->exitCode;
    }

    // True when the process had already ended or SIGKILL was sent; false only when sending the
    // signal failed.
    bool terminate(std::uint32_t exitCode) override
    {
        reapEndedChildren();
        {
            std::lock_guard lock(table().mutex);
            refreshLocked(*m_child);
            if (m_child->ended)
                return true;
            const bool first = !m_child->terminateCode;
            if (first)
                m_child->terminateCode = exitCode; // a later call does not change it, as on Windows
            // A failed signal clears a code set by this call, so the next terminate can set its
            // own.
            if (!sendSignal(*m_child, SIGKILL)) {
                if (first)
                    m_child->terminateCode.reset();
                return false;
            }
        }
        // SIGKILL takes effect at once; waiting here lets the caller read the
        // exit code right away, as after TerminateProcess.
        waitForEnd(m_child, terminateWaitMs);
        return true;
    }

private:
    std::shared_ptr<ChildRecord> m_child;
};

// Stands for a process that has already ended with a fixed code: waiting returns at once and
// terminate does nothing.
class FinishedProcess final : public Process {
public:
    explicit FinishedProcess(std::uint32_t exitCode) : m_exitCode(exitCode)
    {
        // Above any Linux pid (pid_max is at most 2^22): never a live process.
        static std::atomic<std::uint32_t> next{0x40000000};
        m_id = next++;
    }
    std::uint32_t id() const override { return m_id; }
    bool waitForExit(int) override { return true; }
    std::optional<std::uint32_t> exitCode() override { return m_exitCode; }
    bool terminate(std::uint32_t) override { return true; }

private:
    std::uint32_t m_id = 0;
    std::uint32_t m_exitCode;
};

// Maps a posix_spawn error number to the ErrorCode the caller returns; any number not listed
// becomes errorGenFailure.
ErrorCode errorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return errorFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return errorAccessDenied;
    case ENOEXEC:
        return errorBadExeFormat;
    default:
        return errorGenFailure;
    }
}

// Copies our environment. Each override removes any entry of the same name (case matters) and is
// appended at the end, so a name given twice keeps its last value. For {"PATH","/x"}, PATH=/bin is
// dropped and PATH=/x is added last.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>> &overrides)
{
    std::vector<std::string> entries;
    for (char **entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    for (const auto &[name, value] : overrides) {
        const std::string prefix = name + "=";
        std::erase_if(entries, [&](const std::string &entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
        entries.push_back(prefix + value);
    }
    return entries;
}

// Pointers into `strings`, ended by nullptr as argv and envp require; `strings` must not change or
// be destroyed while the pointers are in use.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}
} // namespace

SpawnResult spawnChild(const SpawnRequest &request)
{
    // Copied because pointers() needs mutable strings to hand posix_spawn its non-const char
    // pointers.
    std::vector<std::string> arguments = request.arguments;
    std::vector<std::string> environment = childEnvironment(request.environment);
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling and nothing blocked,
    // whatever this process (or the shell that ran it) ignores or blocks.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // SIGKILL and SIGSTOP cannot be caught or ignored, so they are left out of the set to reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Like CreateProcess without handle inheritance: only the standard streams.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    // posix_spawn returns its error number directly instead of setting errno.
    const int error = ::posix_spawn(&pid, request.path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return {nullptr, errorFromErrno(error)};

    auto child = std::make_shared<ChildRecord>();
    child->pid = pid;
    child->pidfd = openPidfd(pid); // the child is not reaped yet, so the pid is still its own
    child->ours = true;
    child->applicationPath = request.applicationPath;
    child->commandLine = request.commandLine;
    {
        std::lock_guard lock(table().mutex);
        // From here on reapEndedChildren and runningChild see the child; the entry stays until the
        // child is reaped.
        table().running[pid] = child;
    }
    return {child, 0};
}

// Refreshes a copy of the records, because refreshLocked erases ended children from the very map
// being walked.
void reapEndedChildren()
{
    std::lock_guard lock(table().mutex);
    std::vector<std::shared_ptr<ChildRecord>> running;
    for (const auto &[pid, child] : table().running)
        running.push_back(child);
    for (const auto &child : running)
        refreshLocked(*child);
}

// Reaps first, so an ended child is not returned. Ids of 0 or above INT_MAX would become a zero or
// negative pid_t and are refused.
std::shared_ptr<ChildRecord> runningChild(std::uint32_t id)
{
    reapEndedChildren();
    std::lock_guard lock(table().mutex);
    if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX))
        return nullptr;
    const auto it = table().running.find(static_cast<pid_t>(id));
    return it == table().running.end() ? nullptr : it->second;
}

// Refreshes before answering, so an ended child of ours is reaped by this call.
bool isRunning(ChildRecord &child)
{
    std::lock_guard lock(table().mutex);
    refreshLocked(child);
    return !child.ended;
}

std::uint32_t childId(const ChildRecord &child)
{
    return static_cast<std::uint32_t>(child.pid);
}

std::wstring childApplicationPath(const ChildRecord &child)
{
    return child.applicationPath;
}

std::wstring childCommandLine(const ChildRecord &child)
{
    return child.commandLine;
}

// A child of ours that dies of this SIGINT later reports 130.
bool interruptChild(ChildRecord &child)
{
    std::lock_guard lock(table().mutex);
    refreshLocked(child);
    return !child.ended && sendSignal(child, SIGINT);
}

// Signals under the lock but waits only after releasing it, because waitForEnd takes the same
// mutex. Unless an earlier terminate set a code, each killed child reports 137.
void killAllChildren()
{
    std::vector<std::shared_ptr<ChildRecord>> killed;
    {
        std::lock_guard lock(table().mutex);
        for (const auto &[pid, child] : table().running) {
            sendSignal(*child, SIGKILL);
            killed.push_back(child);
        }
    }
    for (const auto &child : killed)
        waitForEnd(child, terminateWaitMs);
}

std::unique_ptr<Process> handleFor(std::shared_ptr<ChildRecord> child)
{
    return std::make_unique<ChildHandle>(std::move(child));
}

// One of our children gets the shared record and its real exit code. Any other live pid gets a
// fresh record with ours false that is never entered in the table; after it ends it reports
// unknownExitCode unless terminate set a code.
std::unique_ptr<Process> openAnyProcess(std::uint32_t id)
{
    if (auto child = runningChild(id))
        return handleFor(std::move(child));
    if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX))
        return nullptr;
    const auto pid = static_cast<pid_t>(id);
    const int pidfd = openPidfd(pid);
    // ENOSYS means only the kernel call is missing, so the pid is tracked through /proc instead;
    // any other failure ends here.
    if (pidfd < 0 && errno != ENOSYS)
        return nullptr; // no such process
    auto record = std::make_shared<ChildRecord>();
    record->pid = pid;
    record->pidfd = pidfd;
    // The /proc state also rejects a zombie or dead process, and it covers the case where there is
    // no pidfd.
    if (!processIsAlive(id))
        return nullptr; // the record closes the pidfd
    return handleFor(std::move(record));
}

std::unique_ptr<Process> finishedProcess(std::uint32_t exitCode)
{
    return std::make_unique<FinishedProcess>(exitCode);
}

// Reads /proc only, so it works for any pid, ours or not, and never reaps.
bool processIsAlive(std::uint32_t id)
{
    if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX))
        return false;
    const char state = processState(static_cast<pid_t>(id));
    return state != 0 && state != 'Z' && state != 'X';
}

} // namespace win32::simulated
