// Resident memory (VmRSS) of the client after it has started and idled,
// against the bare Qt Quick Controls window (bench_bare_window), both
// offscreen, signed out.
//
//   build-test/bench/bench_idle_memory [runs] [idle ms]   (default 3 runs, 2000 ms idle)
//
// Each program is started, given 2 s to finish its start (the client's
// start-up takes well under that offscreen), then the idle time, then read
// and ended. The client's figure is that of the build it comes from: a
// sanitized build holds several times more memory than a plain one.

#include "bench_process.h"

#include <QCoreApplication>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {
constexpr int kStartMs = 2000;

std::optional<double> idleMiB(BenchProgram &program, int idleMs)
{
    StartedProgram started = program.start(false);
    if (!started.process->waitForStarted(10000))
        return std::nullopt;
    QThread::msleep(ulong(kStartMs + idleMs));
    const auto kib = residentKiB(started.process->processId());
    started.process->terminate();
    if (!started.process->waitForFinished(10000)) {
        started.process->kill();
        started.process->waitForFinished(10000);
    }
    return kib ? std::optional<double>(double(*kib) / 1024.0) : std::nullopt;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    const int idleMs = argc > 2 ? QByteArray(argv[2]).toInt() : 2000;
    BenchProgram client(clientExecutable());
    BenchProgram bare(besideBench(QStringLiteral("bench_bare_window")));
    QList<double> clientMiB, bareMiB, ratios;
    for (int i = 0; i < runs; ++i) {
        const auto a = idleMiB(client, idleMs);
        const auto b = idleMiB(bare, idleMs);
        if (!a || !b) {
            std::fprintf(stderr, "a program ended before its memory was read\n");
            return 1;
        }
        clientMiB << *a;
        bareMiB << *b;
        ratios << *a / *b;
    }
    std::printf("\nresident memory after start and %d ms idle, offscreen, median of %d runs (MiB)\n", idleMs, runs);
    std::printf("%-30s %8.1f\n", "client", median(clientMiB));
    std::printf("%-30s %8.1f\n", "bare Qt Quick window", median(bareMiB));
    std::printf("%-30s %8.2f\n", "ratio client / bare", median(ratios));
    return 0;
}
