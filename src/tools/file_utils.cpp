/*
 * Static file helpers built on Qt: reads report a missing or unopenable file by an empty or absent
 * result, while every write goes through writeBytes, which throws std::runtime_error on failure.
 * writeFile and copyFile both funnel into writeBytes, so each write creates missing parent
 * directories and replaces the file through QSaveFile.
 */
#include "tools/file_utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

QString FileUtils::getFile(const QString &path, bool needCreate)
{
    if (needCreate && !QFileInfo::exists(path)) {
        // Parent directories are created first because QFile cannot create a file in a folder that
        // does not exist; opening for writing then leaves a zero-byte file at the path.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    return path;
}

QString FileUtils::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void FileUtils::writeBytes(const QByteArray &bytes, const QString &path, bool ownerOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    // QSaveFile writes to a temporary file and renames it into place only on a successful commit,
    // so a failed write leaves the earlier content untouched.
    if (!file.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

void FileUtils::writeFile(const QString &text, const QString &path, bool ownerOnly)
{
    writeBytes(text.toUtf8(), path, ownerOnly);
}

Task<void> FileUtils::copyFile(QString assetName, QString path)
{
    QFile asset(assetName);
    if (!asset.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read asset " + assetName.toStdString());
    writeBytes(asset.readAll(), path);
    co_return;
}

std::optional<QString> FileUtils::getSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData with a device reads the file in chunks instead of loading it whole; the 32-byte
    // digest becomes 64 hex digits.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
