/*
 * Runs the proxy core as a child process on Linux and keeps the system proxy in step with it.
 * Start, stop, death handling and leftover cleanup each take m_mutex, so they run one at a time.
 * Each stop raises m_generation at once, so a start that captured an older value gives up at its
 * next check. A started core is kept in m_core and a pid file, watched for an unexpected exit, and
 * stopped with SIGINT, then with a kill. Each path that ends the core restores the saved proxy
 * setting through LinuxSystemProxy on a worker thread.
 */
#include "connection/linux/linux_core_control.h"

#include "common/app_lifetime.h"
#include "common/thread_utils.h"
#include "config/path_constant.h"
#include "connection/core_port.h"
#include "connection/linux/linux_core_process.h"
#include "connection/linux/process_state_awaiter.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "platform/linux/linux_process_utils.h"
#include "platform/linux/linux_system_proxy.h"
#include "tools/dialog_utils.h"
#include "tools/file_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <csignal>

namespace {
// The most recently constructed instance; the destructor clears it only when it still points at
// the object being destroyed.
LinuxCoreControl *g_current = nullptr;

GlobalState &global() { return GlobalState::instance(); }

QString savedProxyFile() { return LinuxSystemProxy::savedFile(PathConstant::configDirPath()); }

// A failure is logged, not thrown, so the start goes on without a pid file.
void writePidFile(qint64 pid)
{
    try {
        FileUtils::writeFile(QString::number(pid) + QLatin1Char('\n'), LinuxCoreProcess::pidFilePath(), /*ownerOnly=*/true);
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("startConnect: the pid file could not be written: ") + QString::fromUtf8(e.what()),
                          LogLevel::error);
    }
}

// Gives "crashed" or "exit code N" for the log.
QString exitText(const QProcess &process)
{
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("crashed");
    return QStringLiteral("exit code ") + QString::number(process.exitCode());
}
} // namespace

LinuxCoreControl::LinuxCoreControl()
{
    g_current = this;
    // The QPointer makes the hook do nothing if this object is already gone by shutdown.
    AppLifetime::onShutdown([self = QPointer<LinuxCoreControl>(this)] {
        if (self)
            self->stopForExit();
    });
}

LinuxCoreControl::~LinuxCoreControl()
{
    if (g_current == this)
        g_current = nullptr;
    // Ending the process emits its signals: none may reach this half-destroyed object.
    if (m_core) {
        QObject::disconnect(m_core.get(), nullptr, this, nullptr);
        // A direct kill with a bounded wait, with no SIGINT grace, since the object is being
        // destroyed.
        m_core->kill();
        m_core->waitForFinished(m_timings.killWaitMs);
    }
    m_core.reset();
}

LinuxCoreControl *LinuxCoreControl::current() { return g_current; }

bool LinuxCoreControl::isCoreRunning() const { return m_core && m_core->state() == QProcess::Running; }

// Captures the generation at the call, so a closeConnect that follows makes this start give up.
Task<void> LinuxCoreControl::startConnect() { co_await startSequence(m_generation); }

Task<void> LinuxCoreControl::startSequence(quint64 generation)
{
    QPointer<LinuxCoreControl> self(this);
    // Holding the lock for the whole start means a stop asked for meanwhile waits, then finds the
    // core in m_core.
    auto guard = co_await m_mutex.lock();
    if (!self || !stillCurrent(generation))
        co_return; // a stop was asked for first

    // Only logged; the start continues in proxy mode either way.
    if (!LocalStorage::getBool(StorageKey::isUseProxy))
        writeOperationLog(QStringLiteral("startConnect: adapter mode needs privileges the client does not have on "
                                         "Linux; the core runs in proxy mode"));
    // Checked before anything is spawned, so this failure leaves no process behind.
    const std::optional<quint16> port = CorePort::configured();
    if (!port) {
        reportStartFailure(QStringLiteral("the configuration has no usable mixed port"));
        co_return;
    }
    const QString exePath = LinuxCoreProcess::corePath();
    const QFileInfo exe(exePath);
    if (!exe.isFile() || !exe.isExecutable()) {
        reportStartFailure(QStringLiteral("the core is missing: ") + exePath);
        co_return;
    }

    const QString configDir = PathConstant::configDirPath();
    // Shared, so abandon and endProcess can keep the process alive after m_core is cleared.
    auto process = std::make_shared<QProcess>();
    process->setProgram(exePath);
    process->setArguments(LinuxCoreProcess::arguments(configDir));
    process->setProcessEnvironment(LinuxCoreProcess::environment());
    process->setStandardInputFile(QProcess::nullDevice());
    // The core's own output goes to the core log beside the client's, not into a pipe nobody drains.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(PathConstant::vpnLogFilePath(), QIODevice::Append);
    writeOperationLog(QStringLiteral("cmd----") + exePath + QStringLiteral(" -d ") + configDir);
    process->start();
    // False when the process has not started within startWaitMs.
    const bool left = co_await processStarted(process.get(), m_timings.startWaitMs);
    if (!self)
        co_return;
    // The core is not in m_core yet, so the waiting stop could not see it; this coroutine ends it
    // itself.
    if (!stillCurrent(generation)) {
        writeOperationLog(QStringLiteral("startConnect: stopped while starting; the new core is ended"));
        co_await abandon(process);
        co_return;
    }
    if (!left || process->state() != QProcess::Running) {
        writeOperationLog(QStringLiteral("startConnect: ") + process->errorString(), LogLevel::error);
        co_await abandon(process);
        reportStartFailure(QStringLiteral("the core could not be started"));
        co_return;
    }
    writeOperationLog(QStringLiteral("打开加速进程 (pid ") + QString::number(process->processId()) + QLatin1Char(')'));
    // The pid file lets stopLeftoverCore find this core after a crash of the client.
    writePidFile(process->processId());
    // Stored before the port wait, so alive() can see it and a stop that takes the lock afterwards
    // ends it.
    m_core = process;

    // False when the core ended, a stop was asked for, or portWaitMs passed.
    const bool ready = co_await waitForMixedPort(*port, generation);
    if (!self || !stillCurrent(generation))
        co_return; // the stop that came ends the core
    if (!ready) {
        // m_core is cleared before the process is ended, so no other path picks it up.
        co_await abandon(std::exchange(m_core, nullptr));
        reportStartFailure(QStringLiteral("the core did not open its mixed port"));
        co_return;
    }

    // Sets the system proxy on a worker thread; its log is collected there and written here on the
    // main thread.
    auto apply = [port = *port, file = savedProxyFile()] {
        WorkerLog log;
        const LinuxSystemProxy::Outcome outcome = LinuxSystemProxy::useProxy(port, file, log);
        return std::make_pair(outcome, log);
    };
    const auto [outcome, log] = co_await ThreadUtils::run(std::move(apply));
    writeOperationLog(log);
    if (!self || !stillCurrent(generation))
        co_return; // the stop that came puts the proxy back after the core
    // Watching starts only after the port wait, so the isCoreRunning check below covers a core
    // that ended before the connection existed.
    watch(generation);
    if (!isCoreRunning()) {
        co_await abandon(std::exchange(m_core, nullptr));
        reportStartFailure(QStringLiteral("the core ended while starting"));
        co_return;
    }
    // Any outcome other than set asks the user to set the proxy by hand with the port, yet the
    // state still becomes connected.
    if (outcome != LinuxSystemProxy::Outcome::set)
        DialogUtils::showInfoDialog(Messages::tr(QStringLiteral("setProxyByHand"), {QString::number(*port)}));
    global().connectState = ConnectState::connected();
}

Task<bool> LinuxCoreControl::waitForMixedPort(quint16 port, quint64 generation)
{
    QPointer<LinuxCoreControl> self(this);
    // Both conditions go through the QPointer, so they turn false rather than touch a destroyed
    // object.
    std::function<bool()> alive = [self] { return self && self->isCoreRunning(); };
    std::function<bool()> wanted = [self, generation] { return self && self->stillCurrent(generation); };
    co_return co_await CorePort::waitUntilOpen(port, m_timings.portWaitMs, alive, wanted);
}

void LinuxCoreControl::watch(quint64 generation)
{
    QProcess *process = m_core.get();
    // Uses this as the context, so the connection ends with this object; endProcess disconnects it
    // before a deliberate stop.
    QObject::connect(process, &QProcess::finished, this, [this, generation, process] {
        // Queued: the process object may go away in the reaction, never inside its own signal.
        QMetaObject::invokeMethod(this, [this, generation, process] { onCoreGone(generation, process).detach(); },
                                  Qt::QueuedConnection);
    });
}

Task<void> LinuxCoreControl::onCoreGone(quint64 generation, QProcess *process)
{
    QPointer<LinuxCoreControl> self(this);
    auto guard = co_await m_mutex.lock();
    // The generation and identity checks drop late notices from an older process or a stopped run.
    if (!self || !stillCurrent(generation) || !m_core || m_core.get() != process)
        co_return; // a stop or a new start took over
    const std::shared_ptr<QProcess> core = std::exchange(m_core, nullptr);
    writeOperationLog(QStringLiteral("the core ended by itself (") + exitText(*core) + QLatin1Char(')'), LogLevel::error);
    QFile::remove(LinuxCoreProcess::pidFilePath());
    co_await restoreProxy();
    // When the user is already unconnected, the toast and state change are skipped.
    if (!self || global().isUnConnected())
        co_return;
    ToastUtils::show(Messages::tr(QStringLiteral("connectFail")));
    global().connectState = ConnectState::unConnected();
}

Task<bool> LinuxCoreControl::endProcess(std::shared_ptr<QProcess> process)
{
    // A missing or already finished process counts as ended.
    if (!process || process->state() == QProcess::NotRunning)
        co_return true;
    QObject::disconnect(process.get(), nullptr, this, nullptr); // its end is ours, not a death
    writeOperationLog(QStringLiteral("stopConnect: SIGINT to the core (pid ") + QString::number(process->processId())
                      + QLatin1Char(')'));
    ::kill(pid_t(process->processId()), SIGINT);
    // SIGINT first, so the core can shut down on its own within sigintGraceMs; only then a kill.
    if (co_await processEnded(process.get(), m_timings.sigintGraceMs))
        co_return true;
    process->kill();
    const bool ended = co_await processEnded(process.get(), m_timings.killWaitMs);
    writeOperationLog(ended ? QStringLiteral("stopConnect: the core ignored SIGINT and was killed")
                            : QStringLiteral("stopConnect: the core could not be ended"),
                      ended ? LogLevel::info : LogLevel::error);
    co_return ended;
}

Task<void> LinuxCoreControl::restoreProxy()
{
    auto restore = [file = savedProxyFile()] {
        WorkerLog log;
        LinuxSystemProxy::cancelProxy(file, log);
        return log;
    };
    // The worker's log is written here on the main thread.
    writeOperationLog(co_await ThreadUtils::run(std::move(restore)));
}

Task<void> LinuxCoreControl::abandon(std::shared_ptr<QProcess> process)
{
    QPointer<LinuxCoreControl> self(this);
    // The pid file is removed only when the process surely ended; the proxy is restored in every
    // case.
    if (co_await endProcess(process))
        QFile::remove(LinuxCoreProcess::pidFilePath());
    if (self)
        co_await restoreProxy();
}

Task<bool> LinuxCoreControl::closeConnect()
{
    // Raised before waiting for the lock, so a start holding the lock sees it at its next check.
    ++m_generation; // counts at once: a start still under way gives up its core
    QPointer<LinuxCoreControl> self(this);
    auto guard = co_await m_mutex.lock();
    if (!self)
        co_return false;
    writeOperationLog(QStringLiteral("closeConnect"));
    std::shared_ptr<QProcess> core = std::exchange(m_core, nullptr);
    bool stopped = true;
    if (core) {
        stopped = co_await endProcess(core);
        if (!self)
            co_return false;
        if (stopped)
            QFile::remove(LinuxCoreProcess::pidFilePath());
        else
            m_core = core; // still there: a later stop tries again
    } else {
        // No core of ours: one an earlier run left behind, if its pid file says so.
        stopped = co_await stopLeftoverCore();
        if (!self)
            co_return false;
    }
    // Runs whether or not the core was stopped, so the system proxy is put back in every case.
    co_await restoreProxy();
    if (!stopped)
        writeOperationLog(QStringLiteral("closeConnect: the core may still be running"), LogLevel::error);
    co_return stopped;
}

// Reads the pid file on a worker thread, with corePath passed along; only the stillRunning outcome
// counts as failure.
Task<bool> LinuxCoreControl::stopLeftoverCore()
{
    auto stop = [pidFile = LinuxCoreProcess::pidFilePath(), corePath = LinuxCoreProcess::corePath(),
                 grace = m_timings.sigintGraceMs] {
        WorkerLog log;
        const auto outcome = LinuxProcessUtils::stopLeftoverCore(pidFile, corePath, grace, log);
        return std::make_pair(outcome, log);
    };
    const auto [outcome, log] = co_await ThreadUtils::run(std::move(stop));
    writeOperationLog(log);
    co_return outcome != LinuxProcessUtils::LeftoverOutcome::stillRunning;
}

Task<void> LinuxCoreControl::cleanUpEarlierRun()
{
    QPointer<LinuxCoreControl> self(this);
    auto guard = co_await m_mutex.lock();
    // Skipped when this run already has a core, so only a leftover from an earlier run is handled.
    if (!self || m_core)
        co_return;
    co_await stopLeftoverCore();
    if (!self)
        co_return;
    // The saved setting still marked ours means an earlier run ended while connected.
    co_await restoreProxy();
}

Task<bool> LinuxCoreControl::updateConnect()
{
    QPointer<LinuxCoreControl> self(this);
    // Does not restart when the stop failed, so two cores never run at once.
    if (!co_await closeConnect() || !self)
        co_return false;
    co_await startConnect();
    // The result comes from the global connection state the start left behind.
    co_return global().isConnected();
}

Task<void> LinuxCoreControl::recheckCore()
{
    QPointer<LinuxCoreControl> self(this);
    const bool running = isCoreRunning();
    const std::optional<quint16> port = CorePort::configured();
    // With no running core or no usable port, no probe is made and the port counts as closed.
    const bool open = running && port ? co_await CorePort::accepts(*port) : false;
    if (!self)
        co_return;
    // Only logs the finding; the core is neither restarted nor stopped.
    writeOperationLog(QStringLiteral("core check after a network change: ")
                      + (running ? QStringLiteral("running") : QStringLiteral("not running"))
                      + (open ? QStringLiteral(", mixed port open") : QStringLiteral(", mixed port closed")));
}

// Runs from the shutdown hook, synchronously and without the mutex, with blocking waits, since no
// event loop may be left to resume coroutines.
void LinuxCoreControl::stopForExit()
{
    ++m_generation;
    const std::shared_ptr<QProcess> core = std::exchange(m_core, nullptr);
    WorkerLog log;
    if (core && core->state() != QProcess::NotRunning) {
        QObject::disconnect(core.get(), nullptr, this, nullptr);
        ::kill(pid_t(core->processId()), SIGINT);
        if (!core->waitForFinished(m_timings.sigintGraceMs)) {
            core->kill();
            core->waitForFinished(m_timings.killWaitMs);
            log.add(QStringLiteral("stopForExit: the core ignored SIGINT and was killed"));
        }
        QFile::remove(LinuxCoreProcess::pidFilePath());
    }
    // The proxy is restored only when the config directory is ready, since the saved-proxy file is
    // found through it.
    if (PathConstant::configDirReady() && !PathConstant::configDirPath().isEmpty())
        LinuxSystemProxy::cancelProxy(savedProxyFile(), log);
    writeOperationLog(log);
}
