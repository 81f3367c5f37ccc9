#include "tools/log_utils.h"

#include "common/thread_utils.h"
#include "config/path_constant.h"
#include "platform/platform.h"
#include "tools/logger/logger_manager.h"
#include "tools/zip_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>

#include <vector>

namespace {
struct LogSource {
    QString path;
    bool emptiedAfterPacking;
};

// In the order they are packed.
std::vector<LogSource> logSources()
{
    return {{PathConstant::vpnLogFilePath(), true},
            {PathConstant::configFilePath(), false},
            {PathConstant::iosTunnelMemoryLogPath(), true},
            {PathConstant::operationLogPath(), true}};
}

// What one source contributed to an archive.
struct Packed {
    QString path;
    QByteArray bytes; // the snapshot, for the files emptied afterwards
    bool emptiedAfterPacking;
};

// Reads the sources on the UI thread, where every operation-log entry is
// written, so the snapshot is one consistent prefix of each file.
std::vector<Packed> snapshotSources(std::vector<ZipEntry> &entries)
{
    std::vector<Packed> packed;
    for (const LogSource &source : logSources()) {
        if (!QFileInfo(source.path).isFile())
            continue;
        const QString name = QFileInfo(source.path).fileName();
        if (!source.emptiedAfterPacking) {
            entries.push_back({name, source.path});
            continue;
        }
        QFile file(source.path);
        // A log its writer keeps locked could neither be read whole nor emptied.
        if (!file.open(QIODevice::ReadWrite)) {
            writeOperationLog(QStringLiteral("log in use, not packed: ") + name + QStringLiteral(" ") + file.errorString());
            continue;
        }
        Packed item{source.path, file.readAll(), true};
        entries.push_back({name, item.bytes});
        packed.push_back(std::move(item));
    }
    return packed;
}

// Removes from the file exactly the bytes that were archived, keeping what
// was appended since. A file that was emptied meanwhile holds only newer
// entries and stays as it is.
void dropArchivedPrefix(const Packed &item)
{
    QFile file(item.path);
    if (!file.open(QIODevice::ReadWrite)) {
        writeOperationLog(QStringLiteral("log not emptied: ") + item.path + QStringLiteral(" ") + file.errorString());
        return;
    }
    const qint64 archived = item.bytes.size();
    if (file.size() < archived)
        return;
    const qint64 probeLength = std::min<qint64>(archived, 256);
    file.seek(archived - probeLength);
    if (file.read(probeLength) != item.bytes.right(probeLength))
        return;
    const QByteArray rest = file.readAll();
    file.close();
    // The rest replaces the file in one rename: a client ended in between
    // leaves either the whole file or the rest, never an emptied log.
    QSaveFile replacement(item.path);
    if (!replacement.open(QIODevice::WriteOnly)) {
        writeOperationLog(QStringLiteral("log not emptied: ") + item.path + QStringLiteral(" ") + replacement.errorString());
        return;
    }
    if (replacement.write(rest) != rest.size() || !replacement.commit())
        writeOperationLog(QStringLiteral("log not emptied: ") + item.path + QStringLiteral(" ") + replacement.errorString());
}

struct RotationResult {
    QString archive;  // the name written
    QString problem;  // "" on success
};

// Worker side: the new archive under a temporary name, then the older
// archives moved, then the new one into place. Any failure stops the step.
RotationResult writeRotation(const QString &dir, const std::vector<ZipEntry> &entries)
{
    const QString older = QDir(dir).filePath(LogUtils::olderArchive);
    const QString newer = QDir(dir).filePath(LogUtils::newerArchive);
    const bool hasNewer = QFileInfo::exists(newer);
    const QString target = hasNewer || QFileInfo::exists(older) ? LogUtils::newerArchive : LogUtils::olderArchive;
    const QString temporary = QDir(dir).filePath(target + QStringLiteral(".part"));

    if (!QDir().mkpath(dir))
        return {target, QStringLiteral("cannot create the log folder ") + dir};
    QFile::remove(temporary);
    const QString written = ZipWriter::write(temporary, entries);
    if (!written.isEmpty())
        return {target, QStringLiteral("cannot write the archive: ") + written};

    const auto giveUp = [&](const QString &why) {
        QFile::remove(temporary);
        return RotationResult{target, why};
    };
    if (hasNewer) {
        if (QFileInfo::exists(older) && !QFile::remove(older))
            return giveUp(QStringLiteral("cannot delete ") + older);
        if (!QFile::rename(newer, older))
            return giveUp(QStringLiteral("cannot rename ") + newer);
    }
    if (!QFile::rename(temporary, QDir(dir).filePath(target)))
        return giveUp(QStringLiteral("cannot rename the new archive to ") + target);
    return {target, {}};
}

QString writePackage(const QString &dir, const QString &name, const QString &tunnelLogPath, bool addTunnelFolder)
{
    std::vector<ZipEntry> entries;
    for (const QString &archive : {LogUtils::olderArchive, LogUtils::newerArchive}) {
        const QString path = QDir(dir).filePath(archive);
        if (QFileInfo(path).isFile())
            entries.push_back({archive, path});
    }
    const QFileInfo tunnel(tunnelLogPath);
    if (addTunnelFolder && tunnel.isDir()) {
        const QDir folder(tunnelLogPath);
        QDirIterator it(tunnelLogPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            entries.push_back({tunnel.fileName() + QLatin1Char('/') + folder.relativeFilePath(file), file});
        }
    }
    const QString target = QDir(dir).filePath(name);
    const QString temporary = target + QStringLiteral(".part");
    QFile::remove(temporary);
    const QString problem = ZipWriter::write(temporary, entries);
    if (!problem.isEmpty())
        return problem;
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        return QStringLiteral("cannot rename the package to ") + name;
    }
    return {};
}
} // namespace

LogUtils &LogUtils::instance()
{
    static LogUtils utils;
    return utils;
}

QString LogUtils::logDirPath() { return PathConstant::vpnLogDirPath(); }

qint64 LogUtils::logFilesSize()
{
    qint64 total = 0;
    for (const LogSource &source : logSources()) {
        const QFileInfo info(source.path);
        if (info.isFile())
            total += info.size();
    }
    return total;
}

QString LogUtils::packageName(const std::tm &t)
{
    return QStringLiteral("logs_%1%2%3%4%5%6.zip")
        .arg(t.tm_year + 1900)
        .arg(t.tm_mon + 1)
        .arg(t.tm_mday)
        .arg(t.tm_hour)
        .arg(t.tm_min)
        .arg(t.tm_sec);
}

Task<void> LogUtils::init()
{
    if (logFilesSize() >= kMaxSize) {
        const bool ignored = co_await addZip();
        (void)ignored;
    }
}

Task<bool> LogUtils::addZip()
{
    auto guard = co_await m_rotation.lock();
    std::vector<ZipEntry> entries;
    const std::vector<Packed> packed = snapshotSources(entries);
    const QString dir = logDirPath();
    auto work = [dir, entries] { return writeRotation(dir, entries); };
    const RotationResult result = co_await ThreadUtils::run(std::move(work));
    if (!result.problem.isEmpty()) {
        writeOperationLog(QStringLiteral("addZip failed, logs kept: ") + result.problem, LogLevel::error);
        co_return false;
    }
    // Back to back with nothing awaited in between: no entry can slip in.
    for (const Packed &item : packed)
        dropArchivedPrefix(item);
    writeOperationLog(QStringLiteral("addZip ") + result.archive);
    co_return true;
}

Task<std::optional<QString>> LogUtils::getLogsZip(QString name)
{
    const bool rotated = co_await addZip();
    (void)rotated; // the package holds whatever archives there are
    auto guard = co_await m_rotation.lock(); // the archives do not move while they are read
    const QString dir = logDirPath();
    const QString tunnel = PathConstant::iosTunnelMemoryLogPath();
    const bool addTunnelFolder = Platform::isIOS();
    auto work = [dir, name, tunnel, addTunnelFolder] { return writePackage(dir, name, tunnel, addTunnelFolder); };
    const QString problem = co_await ThreadUtils::run(std::move(work));
    if (!problem.isEmpty()) {
        writeOperationLog(QStringLiteral("getLogsZip failed: ") + problem, LogLevel::error);
        co_return std::nullopt;
    }
    co_return QDir(dir).filePath(name);
}
