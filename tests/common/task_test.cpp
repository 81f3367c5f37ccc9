#include "common/async.h"
#include "support/test_support.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <vector>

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

TEST(Task, DetachedTaskRunsToItsEndAndFreesItself)
{
    bool finished = false;
    const int before = TaskRuntime::detachedCount();
    [](bool *flag) -> Task<void> {
        co_await delay(5);
        *flag = true;
    }(&finished).detach();
    EXPECT_FALSE(finished);
    EXPECT_EQ(TaskRuntime::detachedCount(), before + 1);
    EXPECT_TRUE(spinUntil([&] { return finished; }, 2000));
    EXPECT_EQ(TaskRuntime::detachedCount(), before);
}

namespace {
Task<std::vector<int>> listLater()
{
    co_await delay(1);
    co_return std::vector<int>{1, 2, 3};
}
} // namespace

// The result is handed over by value: nothing refers into the awaited frame,
// which is gone once the await expression ends (AddressSanitizer checks it).
TEST(Task, AwaitedResultOutlivesTheAwaitedFrame)
{
    auto sum = []() -> Task<int> {
        auto &&kept = co_await listLater();
        int total = 0;
        for (int v : kept)
            total += v;
        for (int v : co_await listLater())
            total += v * 10;
        const std::vector<int> chosen = true ? co_await listLater() : std::vector<int>{};
        co_return total + int(chosen.size());
    };
    EXPECT_EQ(waitFor(sum()), 6 + 60 + 3);
}

// The awaited Task object dies while a coroutine waits for it: the waiter
// still gets the result, and nothing leaks.
TEST(Task, AwaiterIsResumedWhenTheAwaitedTaskObjectIsDestroyed)
{
    struct Holder {
        Task<int> pending;
    };
    auto holder = std::make_unique<Holder>(Holder{afterDelay(10, 5)});
    auto waiter = [](Task<int> &awaited) -> Task<int> { co_return co_await awaited + 1; }(holder->pending);
    holder.reset(); // e.g. the controller owning the task closed
    EXPECT_EQ(waitFor(std::move(waiter)), 6);
}

class TaskLog : public TrevoTest {};

TEST_F(TaskLog, FailureOfADetachedTaskIsWrittenToTheOperationLog)
{
    failing().detach();
    EXPECT_TRUE(spinUntil([&] { return operationLogText().contains(QStringLiteral("ERROR Unobserved task failure: boom")); }, 2000))
        << operationLogText().toStdString();
}

// When the application object goes away, unfinished self-owned frames are
// destroyed with what they await: their locals are released and they never
// resume later (during static destruction, for instance).
TEST(TaskShutdownDeathTest, PendingFramesAreDestroyedAndNeverResumed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct Guard {
                bool *released;
                ~Guard() { *released = true; }
            };
            static bool released = false;
            static bool resumed = false;
            [](bool *releasedFlag, bool *resumedFlag) -> Task<void> {
                Guard guard{releasedFlag};
                co_await afterDelay(20, 1);
                *resumedFlag = true;
            }(&released, &resumed).detach();
            TaskRuntime::shutdown();
            drainEvents(80);
            std::_Exit(released && !resumed && TaskRuntime::detachedCount() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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

// Resumption never happens inside the emission, so the sender may be
// deleted by the resumed code and the emitter continues safely.
TEST(Task, SignalResumesAfterTheEmissionHasEnded)
{
    auto *sender = new Controller;
    bool resumed = false;
    bool resumedDuringEmit = false;
    auto waiting = [](Controller *s, bool *flag) -> Task<void> {
        const auto value = co_await signalAwaiter(s, &Controller::fired);
        *flag = value == 7;
        delete s; // the resumed flow closes what it waited on
    }(sender, &resumed);
    emit sender->fired(7);
    resumedDuringEmit = resumed;
    emit sender->fired(8); // a second emission before the resumption is ignored
    waitFor(std::move(waiting));
    EXPECT_FALSE(resumedDuringEmit);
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
