/*
 * Checks that ThreadUtils::run runs its work on a thread other than the application thread,
 * resumes the awaiting coroutine back on the application thread, and passes a worker's exception
 * to the awaiter. A worker answer that arrives after TaskRuntime::shutdown destroyed the waiting
 * frame is dropped. AsyncMutex::lock hands its guard to coroutines in the order they asked, and a
 * guard may be released after its mutex is gone.
 */
#include "common/async_mutex.h"
#include "common/thread_utils.h"
#include "support/test_support.h"

#include <QThread>
#include <stdexcept>

namespace {
Task<std::pair<QThread *, QThread *>> threadsOfRun()
{
    auto work = [] { return QThread::currentThread(); };
    // The lambda runs on the worker, so its result names the worker thread; the second
    // currentThread() runs after resumption and shows where the coroutine continues.
    QThread *worker = co_await ThreadUtils::run(std::move(work));
    co_return std::make_pair(worker, QThread::currentThread());
}

Task<int> failingRun()
{
    auto work = []() -> int { throw std::runtime_error("worker failed"); };
    co_return co_await ThreadUtils::run(std::move(work));
}

Task<void> holdFor(AsyncMutex &mutex, QStringList &order, QString name, int ms)
{
    // The guard lives to the end of the body, across the delay, so another holder's "in" can only
    // follow this holder's "out".
    auto guard = co_await mutex.lock();
    order.append(name + QStringLiteral(" in"));
    co_await delay(ms);
    order.append(name + QStringLiteral(" out"));
}
} // namespace

TEST(ThreadUtils, WorkRunsOffTheUiThreadAndTheCallerResumesOnIt)
{
    const auto [worker, resumed] = waitFor(threadsOfRun());
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(resumed, QCoreApplication::instance()->thread());
    EXPECT_THROW(waitFor(failingRun()), std::runtime_error);
}

// The end of the application destroys a frame that waits on a worker: the
// worker finishes and its answer is dropped, nothing resumes.
TEST(ThreadUtilsDeathTest, AnAnswerForAFrameThatIsGoneIsDropped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> finished = false;
            static bool resumed = false;
            []() -> Task<void> {
                auto work = [] {
                    QThread::msleep(100);
                    // Written on the worker and read on the main thread by spinUntil, hence
                    // atomic.
                    finished = true;
                };
                co_await ThreadUtils::run(std::move(work));
                resumed = true;
            }()
                        .detach();
            TaskRuntime::shutdown();
            const bool done = spinUntil([] { return finished.load(); });
            drainEvents(50);
            std::_Exit(done && !resumed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AsyncMutex, HoldersTakeTurnsInArrivalOrder)
{
    AsyncMutex mutex;
    QStringList order;
    // Tasks start eagerly: a takes the lock at once, and b and c queue behind it in creation
    // order.
    Task<void> a = holdFor(mutex, order, QStringLiteral("a"), 50);
    Task<void> b = holdFor(mutex, order, QStringLiteral("b"), 0);
    Task<void> c = holdFor(mutex, order, QStringLiteral("c"), 0);
    // Waiting for c alone is enough, because c cannot get the lock before a and b have released
    // it.
    waitFor(std::move(c));
    EXPECT_EQ(order, (QStringList{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(mutex.isLocked());
}

TEST(AsyncMutex, AGuardMayOutliveItsMutex)
{
    QStringList order;
    Task<void> held;
    {
        AsyncMutex mutex;
        // holdFor already holds the lock and is suspended in its delay when the mutex is destroyed
        // at the closing brace.
        held = holdFor(mutex, order, QStringLiteral("a"), 30);
    }
    waitFor(std::move(held));
    EXPECT_EQ(order.size(), 2);
}
