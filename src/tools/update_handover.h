#pragma once
// The Windows side of an update: where the downloaded archive and the
// updater live, the archive's check, and the hand-over to the updater.
// Blocking: the calls below run on a worker and answer with values.

#include "common/thread_utils.h"

#include <QString>

// Every path derives from the install directory (the running executable's folder).
struct UpdatePaths {
    QString exeDirPath;
    QString zipDirPath;       // install directory + "new_version"
    QString zipPath;          // zipDirPath + "new_version.zip"
    QString updatePath;       // the updater's folder shipped with the client
    QString updateBackupPath; // where the updater runs from during an update
    QString updateExePath;    // updateBackupPath + "TrevoUpdate.exe"

    static UpdatePaths of(const QString &installDirectory);
    // The paths of the running client (or of the folder a test installed it in).
    static UpdatePaths current();
    static void setInstallDirectoryForTesting(const QString &directory); // "" = the executable's folder
};

namespace UpdateHandover {
// "" when the file at `path` is the published archive: a digest must be
// published (compared trimmed and in any case), and a declared size (> 0)
// must match. Otherwise what is wrong.
QString verifyArchive(const QString &path, const QString &expectedMd5, qint64 declaredSize);

enum class Outcome {
    started,         // the updater runs; the client ends now
    updaterMissing,  // no updater folder
    failed,          // nothing was started and the updater folder is back in place
};

// Moves the updater folder aside (a stale backup removed first) and starts
// the updater from there with the archive's folder and the archive as its
// two arguments, each quoted, its window shown.
Outcome startUpdater(const UpdatePaths &paths, WorkerLog &log);

// Removes the backup folder an earlier update left behind.
void deleteUpdateBackup(const UpdatePaths &paths, WorkerLog &log);
} // namespace UpdateHandover
