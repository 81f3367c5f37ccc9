/*
 * Derives the update folders from an install directory, checks a downloaded archive against the
 * published size and MD5 digest, and hands over to the updater by moving its folder aside and
 * starting it from there. UpdatePaths::current feeds the other calls, and a test can redirect it
 * through an override held in a function-local static. The UpdateHandover functions block on file
 * and process work and report through a returned value plus lines added to the caller's WorkerLog,
 * so they can run off the main thread.
 */
#include "tools/update_handover.h"

#include "platform/windows/windows_system.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString &installDirectoryOverride()
{
    // Function-local static, created on first use and shared by current() and the test setter;
    // empty means no override.
    static QString directory;
    return directory;
}

QString fileMd5(QFile &file)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the device from its current position to the end; verifyArchive opens the file
    // just before and file.size() does not move it, so the whole archive is hashed.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
} // namespace

UpdatePaths UpdatePaths::of(const QString &installDirectory)
{
    UpdatePaths paths;
    paths.exeDirPath = installDirectory;
    paths.zipDirPath = WindowsSystem::joinPath(installDirectory, QStringLiteral("new_version"));
    paths.zipPath = WindowsSystem::joinPath(paths.zipDirPath, QStringLiteral("new_version.zip"));
    paths.updatePath = WindowsSystem::joinPath(installDirectory, QStringLiteral("update"));
    paths.updateBackupPath = WindowsSystem::joinPath(installDirectory, QStringLiteral("updateBackup"));
    // The updater runs from the backup folder, so its executable path hangs under updateBackupPath
    // and not updatePath.
    paths.updateExePath = WindowsSystem::joinPath(paths.updateBackupPath, QStringLiteral("TrevoUpdate.exe"));
    return paths;
}

UpdatePaths UpdatePaths::current()
{
    // An empty override means the running executable's folder, which is also what resetForTesting
    // restores.
    if (!installDirectoryOverride().isEmpty())
        return of(installDirectoryOverride());
    return of(WindowsSystem::instance().executableDirectory());
}

void UpdatePaths::setInstallDirectoryForTesting(const QString &directory) { installDirectoryOverride() = directory; }

namespace UpdateHandover {

QString verifyArchive(const QString &path, const QString &expectedMd5, qint64 declaredSize)
{
    // Checks run cheapest first: a missing digest refuses before any file access, and a size
    // mismatch refuses before hashing. Example: declared 1000 and a 999-byte file give "the
    // archive has 999 bytes, the release declares 1000"; a declared size of 0 or less skips the
    // size check.
    const QString expected = expectedMd5.trimmed();
    if (expected.isEmpty())
        return QStringLiteral("the release publishes no digest");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the archive: ") + file.errorString();
    if (declaredSize > 0 && file.size() != declaredSize)
        return QStringLiteral("the archive has %1 bytes, the release declares %2").arg(file.size()).arg(declaredSize);
    const QString actual = fileMd5(file);
    // Hex digits may come in either case, so case is ignored; the empty return below means the
    // archive passed.
    if (actual.compare(expected, Qt::CaseInsensitive) != 0)
        return QStringLiteral("the archive's digest %1 is not the published %2").arg(actual, expected);
    return {};
}

Outcome startUpdater(const UpdatePaths &paths, WorkerLog &log)
{
    if (!QFileInfo(paths.updatePath).isDir())
        return Outcome::updaterMissing;
    // A leftover backup that cannot be removed is only logged; the rename below still decides the
    // outcome.
    if (QFileInfo::exists(paths.updateBackupPath) && !QDir(paths.updateBackupPath).removeRecursively())
        log.add(QStringLiteral("cannot remove the old updater copy ") + paths.updateBackupPath);
    if (!QDir().rename(paths.updatePath, paths.updateBackupPath)) {
        log.add(QStringLiteral("cannot move the updater to ") + paths.updateBackupPath);
        return Outcome::failed;
    }

    win32::ProcessStart start;
    start.applicationPath = WindowsSystem::wide(paths.updateExePath);
    // The command line repeats the program path as its first token, so the updater sees the
    // archive folder and the archive as its first and second arguments; quoting keeps spaces in
    // the install path intact.
    start.commandLine = win32::quoteArgument(start.applicationPath) + L" " +
                        win32::quoteArgument(WindowsSystem::wide(paths.zipDirPath)) + L" " +
                        win32::quoteArgument(WindowsSystem::wide(paths.zipPath));
    start.hidden = false; // the updater shows its own progress
    const win32::CreateResult created = WindowsSystem::instance().api().createProcess(start);
    if (created.process) {
        log.add(QStringLiteral("updater started"));
        return Outcome::started;
    }
    // The start failed: the numeric error is logged, then the folder is moved back so a later
    // attempt finds the updater at updatePath again; a failed move back is only logged.
    log.add(QStringLiteral("错误码---------------") + QString::number(created.error));
    if (!QDir().rename(paths.updateBackupPath, paths.updatePath))
        log.add(QStringLiteral("cannot move the updater back to ") + paths.updatePath);
    return Outcome::failed;
}

void deleteUpdateBackup(const UpdatePaths &paths, WorkerLog &log)
{
    // No backup is the normal case and logs nothing.
    if (!QFileInfo::exists(paths.updateBackupPath))
        return;
    if (QDir(paths.updateBackupPath).removeRecursively())
        log.add(QStringLiteral("deleteUpdateBackup"));
    else
        log.add(QStringLiteral("cannot delete ") + paths.updateBackupPath);
}

} // namespace UpdateHandover
