#pragma once
// What every fuzz target needs: the Qt application object, a private
// configuration directory (never the user's), the client's services set up
// as at start-up, an event loop to finish a task on, and an HTTP client whose
// every answer is made from the fuzz input, so no byte leaves the process.

#include "common/task.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <functional>

namespace FuzzSupport {

// Where a target says why it fails before it aborts: the standard error the
// process started with. The long runs close the target's own one
// (-close_fd_mask=2), which the client's debug echo of every log entry would
// otherwise fill with gigabytes.
std::FILE *report();

// Once per process, from LLVMFuzzerInitialize. `gui`: a QGuiApplication
// (offscreen) instead of a QCoreApplication.
void init(bool gui = false);
QString configDir();
// Back to a fresh store, user and cached answers between two inputs.
void resetSession();

// Runs the event loop until `done` or the bound (false then).
bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000);

// Runs the task to its end; its failure is thrown here.
template <typename T>
T runToEnd(Task<T> task)
{
    if (!spinUntil([&] { return task.isReady(); }))
        throw std::runtime_error("the task did not finish");
    if constexpr (std::is_void_v<T>)
        task.result();
    else
        return task.result();
}

// The answer every request gets until the next call. `status` 0 is a
// failed connection.
struct CannedAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};
void answerEveryRequestWith(const CannedAnswer &answer);
// Requests made since the last answerEveryRequestWith.
int requestCount();

// The origin the client's service addresses point at (a literal loopback
// address, so no name is ever looked up).
QString serviceOrigin();

} // namespace FuzzSupport

#define TREVO_FUZZ_INIT(...)                                                                                           \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                               \
    {                                                                                                                  \
        FuzzSupport::init(__VA_ARGS__);                                                                                \
        return 0;                                                                                                      \
    }
