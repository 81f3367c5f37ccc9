#include "common/thread_utils.h"

#include "common/app_lifetime.h"

#include <QThreadPool>

namespace ThreadUtils {

QThreadPool &pool()
{
    // Its own pool: a worker may wait seconds on a process, and the shared
    // pool has only as many threads as cores.
    static QThreadPool *workers = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        AppLifetime::onShutdown([p] { p->waitForDone(); });
        return p;
    }();
    return *workers;
}

void start(std::function<void()> job) { pool().start(std::move(job)); }

} // namespace ThreadUtils
