// Operation-log entries per second through the client's writer (each entry
// opens the file, appends and closes it, so that no entry waits in a buffer
// when the client dies) against the same bytes appended with raw POSIX
// open(O_APPEND) / write / close.
//
//   build-test/bench/bench_operation_log [entries]   (default 20000)
//
// The client's debug builds also echo each entry to stderr; it goes to
// /dev/null here, so the figure is the file discipline plus that echo.

#include "bench_support.h"

#include "common/date_time_text.h"
#include "config/path_constant.h"
#include "tools/logger/logger_manager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kMessage = QStringLiteral("connectStateChanged---2 a typical entry of the operation log, about eighty bytes");

double clientRate(int entries)
{
    QFile::remove(PathConstant::operationLogPath());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < entries; ++i)
        writeOperationLog(kMessage);
    return entries / (double(timer.nsecsElapsed()) / 1e9);
}

double rawRate(int entries, const QString &path)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < entries; ++i) {
        // The same bytes the client writes: its time stamp, level and message.
        const QByteArray entry = (DateTimeText::iso() + QStringLiteral(" INFO ") + kMessage + QStringLiteral("\n\n")).toUtf8();
        const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, entry.constData(), size_t(entry.size())) != entry.size())
            return 0;
        ::close(fd);
    }
    return entries / (double(timer.nsecsElapsed()) / 1e9);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchEnvironment environment;
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;

    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    writeOperationLog(kMessage); // the printer is made at the first entry
    QList<double> client, raw, ratios;
    for (int round = 0; round < 5; ++round) {
        const double a = clientRate(entries);
        const double b = rawRate(entries, environment.dir() + QStringLiteral("/raw.txt"));
        client << a;
        raw << b;
        ratios << a / b;
    }
    ::dup2(savedStderr, 2);
    std::sort(client.begin(), client.end());
    std::sort(raw.begin(), raw.end());
    std::sort(ratios.begin(), ratios.end());
    std::printf("\noperation log, %d entries a round, median of 5 rounds (entries/s)\n", entries);
    std::printf("%-36s %12.0f\n", "client writer (open-append-close)", client[2]);
    std::printf("%-36s %12.0f\n", "raw POSIX open-append-close", raw[2]);
    std::printf("%-36s %12.2f\n", "ratio client / raw", ratios[2]);
    return 0;
}
