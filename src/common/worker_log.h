#pragma once
// Operation-log lines written by a worker, for the UI thread to record (the
// log file is written from the UI thread only).

#include <QString>
#include <QStringList>

struct WorkerLog {
    QStringList lines;
    void add(const QString &line) { lines.append(line); }
};
