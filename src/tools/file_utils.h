#pragma once
#include "common/task.h"

#include <QString>
#include <optional>

// File operations for the client's small text files.
class FileUtils {
public:
    // The path, created empty (with missing parent directories) when `needCreate`.
    static QString getFile(const QString &path, bool needCreate = false);
    // The whole file as UTF-8 text, or "" when it does not exist.
    static QString readFile(const QString &path);
    // Replaces the file's content atomically (temporary file + rename), creating
    // missing parent directories. `ownerOnly` restricts it to the user (0600).
    // Throws std::runtime_error when the file cannot be written.
    static void writeFile(const QString &text, const QString &path, bool ownerOnly = false);
    static void writeBytes(const QByteArray &bytes, const QString &path, bool ownerOnly = false);
    // Copies an asset of the installation (a resource path such as ":/assets/x") to the path.
    static Task<void> copyFile(QString assetName, QString path);
    // SHA-256 of the file as 64 lower-case hex digits, none when it does not exist.
    static std::optional<QString> getSha256(const QString &path);
};
