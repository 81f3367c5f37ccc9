/*
 * Turns SIGTERM and SIGHUP into a callback on the thread that called install, through a self-pipe.
 * install creates a non-blocking pipe, a QSocketNotifier on its read end and the sigaction
 * handlers. On a signal, onSignal writes one byte; the notifier then wakes, drains the pipe and
 * runs the stored callback. The globals are shared by all these functions and are cleared together
 * by uninstallForTesting.
 */
#include "platform/linux/linux_session_end.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> g_notifier;
std::function<void()> g_onEnd;

void onSignal(int)
{
    // write can change errno while the interrupted code may be using it, so errno is put back.
    const int saved = errno;
    const char byte = 1;
    // If the pipe is full the byte is dropped; the bytes already waiting still wake the notifier.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void drainPipe()
{
    char buffer[16];
    // Reads until the non-blocking pipe is empty, so signals that arrive close together give one
    // callback.
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
}
} // namespace

namespace LinuxSessionEnd {

bool isInstalled() { return g_notifier != nullptr; }

void install(std::function<void()> onEnd)
{
    // A later install only replaces the callback; the pipe and handlers from the first call stay.
    g_onEnd = std::move(onEnd);
    if (g_notifier)
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] {
        drainPipe();
        if (g_onEnd)
            g_onEnd();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

void uninstallForTesting()
{
    if (!g_notifier)
        return;
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    g_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_onEnd = nullptr;
}

} // namespace LinuxSessionEnd
