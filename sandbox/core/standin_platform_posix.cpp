#include "standin_platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace standin::platform {

namespace {
sigset_t stopSignals;
}

void prepareStopHandling()
{
    // Blocked here, before any thread starts, so that every thread inherits
    // the mask and the signals wait for sigtimedwait in the main thread.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A peer that closes its end must not kill the proxy.
    std::signal(SIGPIPE, SIG_IGN);
}

void installStopHandlers(bool ignoreInterrupt)
{
    if (ignoreInterrupt) {
        // An ignored signal is discarded when sent, even while blocked.
        std::signal(SIGINT, SIG_IGN);
        sigdelset(&stopSignals, SIGINT);
    } else {
        // A parent may have left SIGINT ignored, which exec keeps.
        std::signal(SIGINT, SIG_DFL);
    }
    std::signal(SIGTERM, SIG_DFL);
}

bool waitForStop(std::optional<std::chrono::milliseconds> timeout)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + timeout.value_or(milliseconds(0));
    for (;;) {
        int result;
        if (!timeout) {
            result = sigwaitinfo(&stopSignals, nullptr);
        } else {
            const auto left = duration_cast<nanoseconds>(deadline - steady_clock::now());
            if (left.count() <= 0)
                return false;
            timespec wait{};
            wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
            wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
            result = sigtimedwait(&stopSignals, nullptr, &wait);
        }
        if (result > 0)
            return true;
        if (errno == EAGAIN)
            return false;
        // EINTR: another signal interrupted the wait; wait on.
    }
}

std::uint32_t processId() { return static_cast<std::uint32_t>(::getpid()); }

std::vector<std::string> arguments(int argc, char **argv) { return {argv, argv + argc}; }

std::string commandLine(int argc, char **argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line += ' ';
        line += argv[i];
    }
    return line;
}

std::optional<std::string> environmentVariable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

} // namespace standin::platform
