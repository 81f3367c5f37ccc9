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

// Runs the event loop until the task has finished and returns its result
// (rethrowing its exception). Fails the test on time-out.
template <typename T>
decltype(auto) waitFor(Task<T> &&task, int timeoutMs = 15000)
{
    if (!spinUntil([&] { return task.isReady(); }, timeoutMs))
        throw std::runtime_error("task did not finish in time");
    return task.result();
}

// Processes pending events for a short while (timers of 0 ms, queued calls).
void drainEvents(int ms = 20);

class TrevoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString configDir() const;
    QString tempPath(const QString &name) const;
    // The operation log as text ("" when there is none).
    QString operationLogText() const;

    QTemporaryDir m_temp;
};
