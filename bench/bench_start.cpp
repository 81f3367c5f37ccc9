// Start to first frame of the client (offscreen, signed out, no service
// needed) against a bare Qt Quick Controls window showing one page
// (bench_bare_window), both started as processes in turn. Besides the frames,
// the client's own operation-log times of its start-up steps.
//
//   build-test/bench/bench_start [runs]      (default 5, after one warm-up each)
//
// The client's times are those of the build it comes from: a sanitized build
// starts several times slower than a plain one.

#include "bench_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {
struct StartTimes {
    double firstFrameMs = -1;
    double mainViewMs = -1;
    QList<double> logStepsMs; // "初始化开始", "beforeInit end", "show main view" after the start
};

const QStringList kLogSteps{QStringLiteral("初始化开始----"), QStringLiteral("beforeInit end"), QStringLiteral("show main view")};

QList<double> logStepTimes(const QString &logPath, qint64 startEpochMs)
{
    QList<double> times(kLogSteps.size(), -1);
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return times;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        const QDateTime at = QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0).left(23), Qt::ISODateWithMs);
        for (qsizetype i = 0; i < kLogSteps.size(); ++i) {
            if (at.isValid() && line.contains(kLogSteps[i]) && at.toMSecsSinceEpoch() >= startEpochMs)
                times[i] = double(at.toMSecsSinceEpoch() - startEpochMs);
        }
    }
    return times;
}

std::optional<StartTimes> runOnce(BenchProgram &program, bool withLog)
{
    if (withLog)
        QFile::remove(program.configDir() + QStringLiteral("/operation.txt"));
    StartedProgram started = program.start(true);
    if (!started.process->waitForFinished(120000) || started.process->exitCode() != 0) {
        std::fprintf(stderr, "%s did not quit after its first frame\n", qPrintable(program.executable()));
        return std::nullopt;
    }
    const QByteArray out = started.process->readAllStandardOutput();
    const auto first = printedValue(out, "first-frame-ns");
    const auto mainView = printedValue(out, "main-view-frame-ns");
    if (!first || !mainView)
        return std::nullopt;
    StartTimes times;
    times.firstFrameMs = double(*first - started.startNs) / 1e6;
    times.mainViewMs = double(*mainView - started.startNs) / 1e6;
    if (withLog)
        times.logStepsMs = logStepTimes(program.configDir() + QStringLiteral("/operation.txt"), started.startEpochMs);
    return times;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    BenchProgram client(clientExecutable());
    BenchProgram bare(besideBench(QStringLiteral("bench_bare_window")));

    // Warm-up: the first start of the client also creates its configuration folder.
    if (!runOnce(client, false) || !runOnce(bare, false))
        return 1;
    QList<double> clientFirst, clientMain, bareFirst, ratios;
    QList<QList<double>> steps(kLogSteps.size());
    for (int i = 0; i < runs; ++i) {
        const auto a = runOnce(client, true);
        const auto b = runOnce(bare, false);
        if (!a || !b)
            return 1;
        clientFirst << a->firstFrameMs;
        clientMain << a->mainViewMs;
        bareFirst << b->firstFrameMs;
        ratios << a->mainViewMs / b->firstFrameMs;
        for (qsizetype s = 0; s < kLogSteps.size(); ++s)
            steps[s] << a->logStepsMs.value(s, -1);
    }
    std::printf("\nstart to first frame, offscreen, median of %d runs (ms)\n", runs);
    std::printf("%-34s %10.1f\n", "client: first frame", median(clientFirst));
    std::printf("%-34s %10.1f\n", "client: first frame of main view", median(clientMain));
    std::printf("%-34s %10.1f\n", "bare Qt Quick window: first frame", median(bareFirst));
    std::printf("%-34s %10.2f\n", "ratio client main view / bare", median(ratios));
    std::printf("client operation log, after the process start (ms):\n");
    for (qsizetype s = 0; s < kLogSteps.size(); ++s)
        std::printf("  %-22s %10.1f\n", qPrintable(kLogSteps[s]), median(steps[s]));
    return 0;
}
