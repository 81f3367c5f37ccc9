#pragma once
// What every benchmark needs: a private configuration directory, the client's
// services wired as at start-up, and an event loop to wait on.

#include "common/task.h"

#include <QTemporaryDir>
#include <functional>

class BenchEnvironment {
public:
    BenchEnvironment();
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

bool spinUntil(const std::function<bool()> &done, int timeoutMs);

template <typename T>
T runToEnd(Task<T> task)
{
    spinUntil([&] { return task.isReady(); }, 600000);
    return task.result();
}
