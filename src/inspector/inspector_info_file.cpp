/*
 * Writes and removes the inspector.json file that gives a local script the port, token and process
 * id. write builds compact JSON, writes it to a ".tmp" sibling created owner-only, and renames
 * that over the target. removeIfOwned deletes the file only when its token matches the caller's.
 */
#include "inspector/inspector_info_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

QString InspectorInfoFile::pathIn(const QString &configDir) { return QDir(configDir).filePath(QStringLiteral("inspector.json")); }

bool InspectorInfoFile::write(const QString &path, const InspectorInfo &info, QString *error)
{
    const QByteArray content = QJsonDocument(QJsonObject{{QStringLiteral("port"), int(info.port)},
                                                         {QStringLiteral("token"), info.token},
                                                         {QStringLiteral("pid"), info.pid}})
                                   .toJson(QJsonDocument::Compact);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Created owner-only from the start, so the token is never readable by others,
    // not even between creation and a later permission change.
    const QString temporary = path + QStringLiteral(".tmp");
    // A leftover temporary from an earlier failed write is removed first, because NewOnly refuses
    // to open an existing file.
    QFile::remove(temporary);
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly) || file.write(content) != content.size() ||
        !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(temporary, file.errorString());
        // The partial temporary is deleted so no half-written token stays on disk.
        file.remove();
        return false;
    }
    file.close();
    // Replaces an older file in one step: a script never reads half a file.
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(), failure);
    if (failure) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(failure.message()));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void InspectorInfoFile::removeIfOwned(const QString &path, const QString &token)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // If another client has rewritten the file since, its token differs and the file is left
    // alone.
    if (content.value(QStringLiteral("token")).toString() == token)
        file.remove();
}
