#include "common/async.h"
#include "support/test_support.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace {
Task<int> immediate(int v) { co_return v; }

Task<int> afterDelay(int ms, int v, std::vector<std::string> *trace = nullptr)
{
    if (trace)
        trace->push_back("start " + std::to_string(v));
    co_await delay(ms);
    if (trace)
        trace->push_back("end " + std::to_string(v));
    co_return v;
}

Task<void> failing()
{
    co_await delay(1);
    throw std::runtime_error("boom");
}
} // namespace

TEST(Task, StartsEagerlyAndAwaitsFinishedAndUnfinishedTasks)
{
    std::vector<std::string> trace;
    auto pending = afterDelay(10, 7, &trace);
    // Eager: the body ran up to its first suspension before the call returned.
    ASSERT_EQ(trace, std::vector<std::string>{"start 7"});
    EXPECT_FALSE(pending.isReady());

    auto outer = [](Task<int> a, Task<int> b) -> Task<int> {
        const int x = co_await a; // already finished
        const int y = co_await b; // still waiting on its timer
        co_return x * 10 + y;
    }(immediate(4), std::move(pending));
    EXPECT_EQ(waitFor(std::move(outer)), 47);
    EXPECT_EQ(trace.back(), "end 7");
}

TEST(Task, ExceptionReachesTheAwaiter)
{
    auto outer = []() -> Task<std::string> {
        try {
            co_await failing();
        } catch (const std::runtime_error &e) {
            co_return std::string("caught ") + e.what();
        }
        co_return std::string("not caught");
    }();
    EXPECT_EQ(waitFor(std::move(outer)), "caught boom");
    EXPECT_THROW(waitFor(failing()), std::runtime_error);
}

TEST(Task, UnawaitedTaskRunsToItsEnd)
{
    bool finished = false;
    {
        auto dropped = [](bool *flag) -> Task<void> {
            co_await delay(5);
            *flag = true;
        }(&finished);
    } // the Task object is gone while the coroutine still waits
    EXPECT_FALSE(finished);
    EXPECT_TRUE(spinUntil([&] { return finished; }, 2000));
}

TEST(Task, WhenAllWaitsForEveryTaskAndKeepsOrder)
{
    std::vector<std::string> trace;
    auto both = whenAll(afterDelay(30, 1, &trace), afterDelay(5, 2, &trace), readyTask());
    auto [a, b, c] = waitFor(std::move(both));
    (void)c;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Both ran concurrently: the shorter one ended first although it is awaited second.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[2], "end 2");
    EXPECT_EQ(trace[3], "end 1");
}

TEST(Task, WhenAllRethrowsAfterAllFinished)
{
    bool slowDone = false;
    auto slow = [](bool *flag) -> Task<void> {
        co_await delay(20);
        *flag = true;
    }(&slowDone);
    EXPECT_THROW(waitFor(whenAll(failing(), std::move(slow))), std::runtime_error);
    EXPECT_TRUE(slowDone);
}

namespace {
class Controller : public QObject {
    Q_OBJECT
public:
    int steps = 0;
    Task<void> longOperation(bool *resumed)
    {
        QPointer<Controller> self(this);
        co_await delay(10);
        *resumed = true;
        if (!self)
            co_return; // the screen closed while we waited
        ++self->steps;
    }
signals:
    void fired(int value);
};
} // namespace

TEST(Task, ControllerDeletedWhileItsCoroutineWaits)
{
    bool resumed = false;
    auto *controller = new Controller;
    auto task = controller->longOperation(&resumed);
    delete controller;
    waitFor(std::move(task)); // under AddressSanitizer a use after free fails here
    EXPECT_TRUE(resumed);
}

TEST(Task, AwaitsQtSignalsAndSenderDestruction)
{
    Controller sender;
    QTimer::singleShot(5, &sender, [&] { emit sender.fired(42); });
    auto got = waitFor([](Controller *s) -> Task<std::optional<int>> { co_return co_await signalAwaiter(s, &Controller::fired); }(&sender));
    EXPECT_EQ(got, 42);

    auto *doomed = new Controller;
    QTimer::singleShot(5, [doomed] { delete doomed; });
    auto none = waitFor([](Controller *s) -> Task<std::optional<int>> { co_return co_await signalAwaiter(s, &Controller::fired); }(doomed));
    EXPECT_FALSE(none.has_value());
}

#include "task_test.moc"
