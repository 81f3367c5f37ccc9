/*
 * Writes a whole file through QSaveFile after creating its folder. When asked, it sets owner-only
 * permissions on the opened file before any bytes are written.
 */
#include "platform/linux/linux_file_write.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace LinuxFileWrite {

bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write returns before commit, so QSaveFile discards its temporary file and the old
    // file stays.
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace LinuxFileWrite
