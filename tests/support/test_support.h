#pragma once
// Shared fixture and helpers of the tests: each case gets a fresh temporary
// configuration directory and runs its coroutines on the Qt event loop.

#include "common/task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Runs the event loop until `done` holds or `timeoutMs` passes; false on time-out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Thrown by waitFor on time-out. Deliberately not a std::exception, so that a
// hanging task never satisfies an EXPECT_THROW of the failure it should raise.
struct TaskTimedOut {};

// Runs the event loop until the task has finished and returns its result by
// value (rethrowing its exception). A time-out fails the test.
template <typename T>
T waitFor(Task<T> &&task, int timeoutMs = 15000)
{
    if (!spinUntil([&] { return task.isReady(); }, timeoutMs)) {
        ADD_FAILURE() << "task did not finish within " << timeoutMs << " ms";
        throw TaskTimedOut{};
    }
    return task.result();
}

// Processes pending events for a short while (timers of 0 ms, queued calls).
void drainEvents(int ms = 20);

class TrevoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static void resetProcessState();

    QString configDir() const;
    QString tempPath(const QString &name) const;
    // The operation log as text ("" when there is none).
    QString operationLogText() const;

    QTemporaryDir m_temp;
};
