/*
 * Runs the proxy core on Windows and tracks it. Start and stop queue behind m_mutex. m_generation,
 * bumped by each stop before it waits, makes a start that resumes late end its own core. Blocking
 * work runs through ThreadUtils::run. A proxy-mode start waits for the mixed port; an adapter-mode
 * start polls for the adapter and sets DNS. Once started, m_monitor polls the process, and its
 * death leads to onCoreGone.
 */
#include "connection/windows/windows_core_control.h"

#include "common/thread_utils.h"
#include "config/path_constant.h"
#include "connection/core_port.h"
#include "connection/windows/windows_connect_utils.h"
#include "common/app_lifetime.h"
#include "global/global_state.h"
#include "internationalization/message.h"
#include "platform/windows/windows_dns_utils.h"
#include "platform/windows/windows_reg_utils.h"
#include "platform/windows/windows_system.h"
#include "platform/windows/windows_wmi_utils.h"
#include "tools/local_storage/local_storage.h"
#include "tools/logger/logger_manager.h"
#include "tools/toast_utils.h"

#include <QPointer>
#include <chrono>

namespace {
// Set by each constructor, and cleared only by the instance it still points to.
WindowsCoreControl *g_current = nullptr;

GlobalState &global() { return GlobalState::instance(); }

QString ctrlCLibraryPath()
{
    WindowsSystem &system = WindowsSystem::instance();
    // The Ctrl+C helper library is expected beside the client's executable.
    return WindowsSystem::joinPath(system.executableDirectory(), QString::fromWCharArray(win32::ctrlCLibraryName));
}

struct StartAnswer {
    std::shared_ptr<win32::Process> core;
    // The worker's result together with its log, which is written out after the await.
    WorkerLog log;
};

struct StopAnswer {
    WindowsConnectUtils::StopOutcome outcome = WindowsConnectUtils::StopOutcome::noCore;
    bool lookupFailed = false;
    WorkerLog log;
};

// Stops the given core (or, without one, a core found by its image name) and
// puts the proxy back.
StopAnswer stopOnWorker(std::shared_ptr<win32::Process> core, QString library, int graceMs)
{
    StopAnswer answer;
    // With no handle held, the core is looked up by image. A failed lookup leaves core null, so
    // stopCore reports noCore and closeConnect reports lookupFailed.
    if (!core) {
        try {
            core = WindowsConnectUtils::findCore();
        } catch (const std::exception &e) {
            answer.lookupFailed = true;
            answer.log.add(QStringLiteral("stopConnect: the core lookup failed: ") + QString::fromUtf8(e.what()));
        }
    }
    answer.outcome = WindowsConnectUtils::stopCore(core, library, graceMs, answer.log);
    // The proxy is put back whatever the stop outcome.
    WindowsRegUtils::cancelProxy(answer.log);
    return answer;
}
} // namespace

WindowsCoreControl::WindowsCoreControl()
{
    g_current = this;
    // The monitor's interval is set when it is started, from m_timings.monitorMs.
    m_monitor.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_monitor, &QTimer::timeout, this, [this] { checkCore(); });
    // A QPointer, so a shutdown that comes after this object is destroyed does nothing.
    AppLifetime::onShutdown([self = QPointer<WindowsCoreControl>(this)] {
        if (self)
            self->stopForExit();
    });
}

WindowsCoreControl::~WindowsCoreControl()
{
    if (g_current == this)
        g_current = nullptr;
}

WindowsCoreControl *WindowsCoreControl::current() { return g_current; }

// waitForExit(0) polls without waiting. A process that has exited counts as not running, even
// while m_core still holds it.
bool WindowsCoreControl::isCoreRunning() const { return m_core && !m_core->waitForExit(0); }

// The generation is taken now, so a closeConnect that bumps it before this start gets the lock
// makes the start do nothing.
Task<void> WindowsCoreControl::startConnect() { co_await startSequence(m_generation); }

Task<void> WindowsCoreControl::startSequence(quint64 generation)
{
    QPointer<WindowsCoreControl> self(this);
    // The guard is held for the whole sequence, including the port or adapter wait. A stop
    // therefore waits for it, having first made it give up through the generation.
    auto guard = co_await m_mutex.lock();
    if (!self || !stillCurrent(generation))
        co_return; // a stop was asked for first

    const bool useProxy = LocalStorage::getBool(StorageKey::isUseProxy);
    const std::optional<quint16> port = useProxy ? CorePort::configured() : std::nullopt;
    if (useProxy && !port) {
        reportStartFailure(QStringLiteral("the configuration has no usable mixed port"));
        co_return;
    }
    const QString home = PathConstant::assetsDirPath();
    const QString configPath = PathConstant::configFilePath();
    const QString exePath = PathConstant::windowsExeFilePath();
    const QString server = useProxy ? QStringLiteral("127.0.0.1:") + QString::number(*port) : QString();

    // Captures by value because it runs on a worker. The proxy is set before the core starts and
    // taken back if the core cannot be created. A failed proxy setting means no core is started at
    // all.
    auto work = [useProxy, server, home, configPath, exePath] {
        StartAnswer answer;
        if (useProxy && !WindowsRegUtils::useProxy(server, answer.log))
            return answer;
        answer.core = WindowsConnectUtils::connect(home, configPath, exePath, answer.log);
        answer.log.add(QStringLiteral("打开加速进程"));
        if (!answer.core && useProxy)
            WindowsRegUtils::cancelProxy(answer.log);
        return answer;
    };
    StartAnswer answer = co_await ThreadUtils::run(std::move(work));
    writeOperationLog(answer.log);
    if (!self)
        co_return;
    // The stop that came during the worker call has already taken its turn. This core is then
    // ended here, and abandon also handles a null core.
    if (!stillCurrent(generation)) {
        writeOperationLog(QStringLiteral("startConnect: stopped while starting; the new core is ended"));
        co_await abandon(answer.core);
        co_return;
    }
    if (!answer.core) {
        reportStartFailure(QStringLiteral("the core could not be started"));
        co_return;
    }
    // Set before the port wait, so the alive check in waitForMixedPort sees this core.
    m_core = answer.core;

    if (useProxy) {
        const bool ready = co_await waitForMixedPort(*port, generation);
        if (!self || !stillCurrent(generation))
            co_return; // the stop that came ends the core
        if (!ready) {
            // m_core is cleared before the core is ended, so the monitor and isCoreRunning no
            // longer see it.
            co_await abandon(std::exchange(m_core, nullptr));
            reportStartFailure(QStringLiteral("the core did not open its mixed port"));
            co_return;
        }
        m_monitor.start(m_timings.monitorMs);
        global().connectState = ConnectState::connected();
        co_return;
    }
    // In adapter mode the monitor runs while the adapter is awaited, so a core that dies during
    // the wait is also noticed.
    m_monitor.start(m_timings.monitorMs);
    co_await waitForAdapter(generation);
}

Task<bool> WindowsCoreControl::waitForMixedPort(quint16 port, quint64 generation)
{
    QPointer<WindowsCoreControl> self(this);
    // Two checks for CorePort::waitUntilOpen: whether this object and its core are still there,
    // and whether this start is still the wanted one.
    std::function<bool()> alive = [self] { return self && self->isCoreRunning(); };
    std::function<bool()> wanted = [self, generation] { return self && self->stillCurrent(generation); };
    co_return co_await CorePort::waitUntilOpen(port, m_timings.portWaitMs, alive, wanted);
}

Task<void> WindowsCoreControl::waitForAdapter(quint64 generation)
{
    QPointer<WindowsCoreControl> self(this);
    // Cleared by refreshDns on success and by closeConnect before it waits for the lock; either
    // one ends this loop.
    m_awaitingAdapter = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timings.adapterWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        co_await refreshDns();
        if (!self || !stillCurrent(generation) || !m_awaitingAdapter)
            co_return; // connected, or a stop took over
        if (!isCoreRunning())
            break;
        co_await delay(m_timings.adapterPollMs);
        if (!self || !stillCurrent(generation) || !m_awaitingAdapter)
            co_return;
    }
    // Reached on timeout or core death. The start gives up its core and the proxy setting.
    m_awaitingAdapter = false;
    m_monitor.stop();
    // Taken before abandon, which would end the core itself.
    const bool died = !isCoreRunning();
    co_await abandon(std::exchange(m_core, nullptr));
    reportStartFailure(died ? QStringLiteral("the core ended before its adapter came up")
                            : QStringLiteral("the core's virtual adapter did not come up in time"));
}

Task<void> WindowsCoreControl::refreshDns()
{
    QPointer<WindowsCoreControl> self(this);
    std::optional<qint64> index;
    try {
        // The lookup runs on a worker. A thrown error only skips this round, and the next poll
        // tries again.
        auto lookup = [] { return WindowsWmiUtils::getWmiIntData(); };
        index = co_await ThreadUtils::run(std::move(lookup));
    } catch (const std::exception &e) {
        writeOperationLog(QStringLiteral("refreshDns: the adapter lookup failed: ") + QString::fromUtf8(e.what()),
                          LogLevel::error);
        co_return;
    }
    writeOperationLog(QStringLiteral("适配器index：") + (index ? QString::number(*index) : QStringLiteral("null")));
    if (!index || !self)
        co_return;
    if (global().isConnected()) {
        writeOperationLog(QStringLiteral("目前是已加速状态，无需设置dns"));
        co_return;
    }
    const bool starting = global().isConnecting() || global().isReloadConnect();
    // Acts only for an adapter-mode start that is still waiting with its core alive. m_settingDns
    // keeps one DNS setting in flight at a time.
    if (!m_awaitingAdapter || !starting || !isCoreRunning() || m_settingDns)
        co_return; // no adapter-mode start of ours is waiting for it
    m_settingDns = true;
    // Captured before the worker call, so a stop during it keeps this round from declaring
    // connected.
    const quint64 generation = m_generation;
    auto setDns = [] {
        WorkerLog log;
        const bool set = WindowsDnsUtils::setDns(log);
        return std::make_pair(set, log);
    };
    const auto [set, log] = co_await ThreadUtils::run(std::move(setDns));
    writeOperationLog(log);
    if (!self)
        co_return;
    // Cleared before the checks, so a later round can try again.
    m_settingDns = false;
    if (set)
        writeOperationLog(QStringLiteral("设置dns成功"));
    if (!stillCurrent(generation) || !m_awaitingAdapter)
        co_return;
    // The adapter works without our DNS too (the system's own resolver),
    // so a failed netsh is logged, not fatal.
    m_awaitingAdapter = false;
    global().connectState = ConnectState::connected();
}

Task<bool> WindowsCoreControl::closeConnect()
{
    // The lock is taken only after the bump, so the start in progress sees it has been superseded.
    ++m_generation; // counts at once: a start still under way gives up its core
    // Ends an adapter wait at once rather than at its deadline.
    m_awaitingAdapter = false;
    QPointer<WindowsCoreControl> self(this);
    auto guard = co_await m_mutex.lock();
    if (!self)
        co_return false;
    writeOperationLog(QStringLiteral("closeConnect"));
    m_monitor.stop();
    // m_core is handed to the worker and cleared here. A null core makes stopOnWorker look one up
    // by image, which is how a core of an earlier run is ended.
    auto stop = [core = std::exchange(m_core, nullptr), library = ctrlCLibraryPath(), grace = m_timings.ctrlCGraceMs] {
        return stopOnWorker(core, library, grace);
    };
    const StopAnswer answer = co_await ThreadUtils::run(std::move(stop));
    writeOperationLog(answer.log);
    // noCore, exitedOnCtrlC and terminated all count as stopped, but only when the lookup did not
    // fail.
    const bool stopped = !answer.lookupFailed && answer.outcome != WindowsConnectUtils::StopOutcome::stillRunning;
    if (!stopped)
        writeOperationLog(QStringLiteral("closeConnect: the core may still be running"), LogLevel::error);
    co_return stopped;
}

Task<bool> WindowsCoreControl::updateConnect()
{
    QPointer<WindowsCoreControl> self(this);
    // No restart is tried if the old core may still be running.
    if (!co_await closeConnect() || !self)
        co_return false;
    co_await startConnect();
    // startConnect resolves only when its whole sequence is done, so the state read here is the
    // start's result.
    co_return global().isConnected();
}

Task<void> WindowsCoreControl::abandon(std::shared_ptr<win32::Process> core)
{
    // Like stopOnWorker, but without the lookup. A null core is noCore, and the proxy is still put
    // back.
    auto stop = [core = std::move(core), library = ctrlCLibraryPath(), grace = m_timings.ctrlCGraceMs] {
        StopAnswer answer;
        answer.outcome = WindowsConnectUtils::stopCore(core, library, grace, answer.log);
        WindowsRegUtils::cancelProxy(answer.log);
        return answer;
    };
    const StopAnswer answer = co_await ThreadUtils::run(std::move(stop));
    writeOperationLog(answer.log);
}

void WindowsCoreControl::checkCore()
{
    const bool alive = isCoreRunning();
    // Logged on every monitor tick, alive or not.
    writeOperationLog(QStringLiteral("加速进程状态------") + (alive ? QStringLiteral("true") : QStringLiteral("false")));
    if (alive)
        return;
    m_monitor.stop();
    // The generation of this moment goes with the handler, so a stop or restart that wins the lock
    // first makes it do nothing.
    onCoreGone(m_generation).detach();
}

Task<void> WindowsCoreControl::onCoreGone(quint64 generation)
{
    QPointer<WindowsCoreControl> self(this);
    auto guard = co_await m_mutex.lock();
    // isCoreRunning being true here means a later start has already put a live core in m_core.
    if (!self || !stillCurrent(generation) || isCoreRunning())
        co_return; // a stop or a new start took over
    m_core.reset();
    m_awaitingAdapter = false;
    auto restore = [] {
        WorkerLog log;
        WindowsRegUtils::cancelProxy(log);
        return log;
    };
    const WorkerLog log = co_await ThreadUtils::run(std::move(restore));
    writeOperationLog(log);
    // Already unconnected means the user stopped it, so no failure toast is shown.
    if (!self || global().isUnConnected())
        co_return;
    writeOperationLog(QStringLiteral("the core ended by itself"), LogLevel::error);
    ToastUtils::show(Messages::tr(QStringLiteral("connectFail")));
    global().connectState = ConnectState::unConnected();
}

void WindowsCoreControl::stopForExit()
{
    // Runs on the calling thread and blocks. The bump makes a start that resumes later end its own
    // core.
    ++m_generation;
    m_monitor.stop();
    WorkerLog log;
    if (m_core)
        WindowsConnectUtils::stopCore(std::exchange(m_core, nullptr), ctrlCLibraryPath(), m_timings.ctrlCGraceMs, log);
    // Put back even when no core is held.
    WindowsRegUtils::cancelProxy(log);
    writeOperationLog(log);
}
