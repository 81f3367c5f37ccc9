#pragma once
// Writing ZIP archives (standard deflate) with libzip. Blocking: callers run
// it on a worker (ThreadUtils::run).

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

struct ZipEntry {
    QString name; // the entry's name inside the archive
    // The bytes themselves, or the path of a file read while the archive is written.
    std::variant<QByteArray, QString> source;
};

namespace ZipWriter {
// Writes `entries` in order into a new archive at `path`, replacing a file
// there, and restricts it to its owner. With no entries an empty archive is
// still written. Returns "" on success, else what went wrong (and `path` is
// then removed).
QString write(const QString &path, const std::vector<ZipEntry> &entries);
} // namespace ZipWriter
