/*
 * Keeps, per thread, the detached coroutine frames, the reporter for failures nobody awaited, and
 * a shutdown flag. Registering a detached frame also installs the application-lifetime hook, whose
 * shutdown() destroys every frame still listed. Without a reporter, failures go to qWarning.
 */
#include "common/task.h"

#include "common/app_lifetime.h"

#include <QDebug>
#include <unordered_map>

namespace {
struct Runtime {
    std::unordered_map<task_detail::PromiseBase *, std::coroutine_handle<>> detached;
    std::function<void(const std::string &)> reporter;
    bool shuttingDown = false;
};

Runtime &runtime()
{
    // Because the state is thread_local, each thread has its own list, and shutdown() destroys
    // only the calling thread's frames.
    static thread_local Runtime state;
    return state;
}

std::string failureText(std::exception_ptr failure)
{
    try {
        // Only std::exception carries a message; any other thrown type is reported as "unknown
        // exception".
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}
} // namespace

namespace task_detail {
void registerDetached(PromiseBase *promise, std::coroutine_handle<> handle)
{
    Runtime &r = runtime();
    AppLifetime::ensureInstalled(); // frames left at the end are destroyed then
    promise->registered = true;
    r.detached.emplace(promise, handle);
}

void unregisterDetached(PromiseBase *promise)
{
    runtime().detached.erase(promise);
    promise->registered = false;
}

void reportUnobserved(std::exception_ptr failure)
{
    const std::string text = "Unobserved task failure: " + failureText(failure);
    const auto &reporter = runtime().reporter;
    if (reporter)
        reporter(text);
    else
        qWarning("%s", text.c_str());
}
} // namespace task_detail

namespace TaskRuntime {
void setUnobservedFailureReporter(std::function<void(const std::string &)> reporter)
{
    runtime().reporter = std::move(reporter);
}

void shutdown()
{
    Runtime &r = runtime();
    // Set before any frame is destroyed, so code running during that destruction can see it
    // through isShuttingDown().
    r.shuttingDown = true;
    // Destroying a frame destroys what it awaits; each frame unregisters itself.
    while (!r.detached.empty())
        r.detached.begin()->second.destroy();
}

bool isShuttingDown() { return runtime().shuttingDown; }

int detachedCount() { return int(runtime().detached.size()); }
} // namespace TaskRuntime
