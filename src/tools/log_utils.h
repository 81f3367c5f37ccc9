#pragma once
// The log archives: the diagnostic files are packed into at most two rotating
// ZIP archives ("log1.zip" the older, "log2.zip" the newer) in the log folder,
// and the feedback package nests both.
//
// Nothing is lost on the way: an archive is written under a temporary name
// and takes its place only once it closed successfully; only then are the
// packed sources emptied, and only of the bytes that went into the archive
// (what was appended meanwhile stays). A failed step empties nothing.

#include "common/async_mutex.h"
#include "common/task.h"

#include <QString>
#include <ctime>
#include <optional>

class LogUtils {
public:
    static constexpr qint64 kMaxSize = 30720000;
    static inline const QString olderArchive = QStringLiteral("log1.zip");
    static inline const QString newerArchive = QStringLiteral("log2.zip");

    static LogUtils &instance();

    // Start-up check: one rotation step when the log files together reach kMaxSize.
    Task<void> init();
    // One rotation step; false (with a log line) when it stopped and emptied nothing.
    Task<bool> addZip();
    // Runs a rotation step, then writes the feedback package `name` (both
    // archives nested) into the log folder; its path, or none on failure.
    Task<std::optional<QString>> getLogsZip(QString name);

    // The folder of the archives and packages.
    static QString logDirPath();
    // Bytes of the core log, core configuration, tunnel memory log and operation log.
    static qint64 logFilesSize();
    // "logs_" + year month day hour minute second (no leading zeros) + ".zip".
    static QString packageName(const std::tm &localTime);

private:
    LogUtils() = default;
    AsyncMutex m_rotation; // one rotation at a time
};
