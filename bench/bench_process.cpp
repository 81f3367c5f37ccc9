/*
 * Starts benchmark programs as child processes and reads back what they report. BenchProgram gives
 * each executable one temporary home and XDG configuration folder for its whole lifetime, so
 * repeated starts share a configuration; start() runs it offscreen and records the monotonic and
 * wall clocks just before launching. The caller then parses the child's stdout with printedValue,
 * reads its resident memory with residentKiB while it still runs, and condenses repeated runs with
 * median.
 */
#include "bench_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <ctime>

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Both folders are made up front so HOME and XDG_CONFIG_HOME already point at existing directories
// on the first start.
BenchProgram::BenchProgram(QString executable) : m_executable(std::move(executable))
{
    QDir().mkpath(m_home.filePath(QStringLiteral("home")));
    QDir().mkpath(m_home.filePath(QStringLiteral("xdg")));
}

StartedProgram BenchProgram::start(bool quitAfterFirstFrame) const
{
    StartedProgram started;
    started.process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Removed rather than just left out when not wanted, so a value set in the benchmark's own
    // environment does not reach the child.
    if (quitAfterFirstFrame)
        environment.insert(QStringLiteral("TREVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    else
        environment.remove(QStringLiteral("TREVO_QUIT_AFTER_FIRST_FRAME"));
    started.process->setProcessEnvironment(environment);
    // stderr is discarded; stdout stays readable for printedValue.
    started.process->setStandardErrorFile(QProcess::nullDevice());
    started.startEpochMs = QDateTime::currentMSecsSinceEpoch();
    // Read just before start(), so the measured start-up includes creating the process.
    started.startNs = monotonicNs();
    started.process->start(m_executable, {});
    return started;
}

std::optional<long long> printedValue(const QByteArray &output, const QByteArray &key)
{
    for (const QByteArray &line : output.split('\n')) {
        // The key must be followed by a space, so "first-frame-ns 123" yields 123 but a line
        // starting "first-frame-nsX" does not match; a matching line whose number fails to parse
        // is skipped and the search goes on.
        if (line.startsWith(key + ' ')) {
            bool ok = false;
            const long long value = line.mid(key.size() + 1).trimmed().toLongLong(&ok);
            if (ok)
                return value;
        }
    }
    return std::nullopt;
}

std::optional<long long> residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A line such as "VmRSS:   12345 kB" gives 12345: the 6-character prefix is cut, the rest
    // trimmed, and the first space-separated word converted; with no such line the result is none.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return std::nullopt;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // Odd counts take the middle value; even counts average the two middle ones, e.g. {1, 3, 4,
    // 10} gives (3 + 4) / 2 = 3.5. The list arrives by value, so sorting leaves the caller's
    // untouched.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString besideBench(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

QString clientExecutable()
{
    const QString fromEnvironment = qEnvironmentVariable("TREVO_CLIENT_EXE");
    // TREVO_CLIENT_EXE wins when set; otherwise the client is taken from ../src/trevo relative to
    // the benchmark's own directory.
    return fromEnvironment.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../src/trevo")
                                     : fromEnvironment;
}
