#pragma once
// Starting the client (or the bare reference window) as a separate process
// for the start-up and memory benchmarks: offscreen, with a private home and
// configuration folder, and the monotonic clock read just before the start.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

struct StartedProgram {
    std::unique_ptr<QProcess> process;
    long long startNs = 0;        // CLOCK_MONOTONIC just before the start
    long long startEpochMs = 0;   // the wall clock at the same moment
};

class BenchProgram {
public:
    // `quitAfterFirstFrame`: the program prints its frame times and quits.
    explicit BenchProgram(QString executable);
    StartedProgram start(bool quitAfterFirstFrame) const;
    QString configDir() const { return m_home.filePath(QStringLiteral("xdg/trevo")); }
    QString executable() const { return m_executable; }

private:
    QString m_executable;
    QTemporaryDir m_home;
};

long long monotonicNs();
// The value printed on a "<key> <number>" line of the output, if any.
std::optional<long long> printedValue(const QByteArray &output, const QByteArray &key);
// Resident memory of a running process in KiB (VmRSS), none when unreadable.
std::optional<long long> residentKiB(qint64 pid);
// The median; 0 for none.
double median(QList<double> values);
// Executables beside the benchmark ("bench_bare_window") or of the build ("src/trevo").
QString besideBench(const QString &name);
QString clientExecutable();
