/*
 * Decides where a screenshot may be written and writes it there. refusal returns a reason, or an
 * empty string, for a path: the path must be an absolute .png file whose resolved folder lies in
 * the configuration directory or in /tmp. save encodes the image as PNG in memory, writes a hidden
 * temporary file beside the target, and renames it over the target.
 */
#include "inspector/inspector_screenshot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

#include <filesystem>

namespace {
bool isInside(const QString &canonicalDir, const QString &root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    // The separator keeps a sibling with a longer name out: with root /tmp, /tmpfoo is refused
    // while /tmp/a is accepted.
    return canonicalDir == canonicalRoot || canonicalDir.startsWith(canonicalRoot + QLatin1Char('/'));
}
} // namespace

QString InspectorScreenshot::refusal(const QString &path, const QString &configDir)
{
    const QFileInfo target(path);
    if (path.isEmpty() || !target.isAbsolute())
        return QStringLiteral("the path must be absolute");
    if (target.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("the file name must end in .png");
    // Only the folder is resolved below, so a last component that is a link is refused outright.
    if (target.isSymLink() || target.isDir())
        return QStringLiteral("the path names a link or a folder");
    // The folder is compared after resolving links and "..", so neither leads out.
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QStringLiteral("the folder does not exist");
    if (!isInside(folder, configDir) && !isInside(folder, QStringLiteral("/tmp")))
        return QStringLiteral("only the configuration directory and /tmp take screenshots");
    return {};
}

bool InspectorScreenshot::save(const QImage &image, const QString &path, QString *error)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        *error = QStringLiteral("the window could not be captured");
        return false;
    }
    const QFileInfo target(path);
    // The temporary sits in the target's own folder, so the rename stays on one file system. For
    // /tmp/shot.png it is /tmp/.shot.png. followed by six filled-in characters.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(png) != png.size() || !file.flush()) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    file.close();
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(path).toStdString(), failure);
    if (failure) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(failure.message()));
        return false; // the temporary file removes itself
    }
    // Auto-removal is turned off only after a successful rename, since the temporary name no
    // longer exists then.
    file.setAutoRemove(false);
    return true;
}
