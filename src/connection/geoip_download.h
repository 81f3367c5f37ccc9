#pragma once
#include "common/task.h"

#include <QString>

// Empty `problem` means the file is in place.
struct GeoipDownloadResult {
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// Streams `url` through the download client of DioManager into a temporary
// file beside `target` and renames it to `target` only when the answer was
// 2xx and arrived whole (its announced length, not empty, never more than
// `maxBytes`), with the SHA-256 digest `expectedDigest`. Otherwise `target`
// is left as it was and the temporary file is removed.
Task<GeoipDownloadResult> downloadDatabase(QString url, QString target, QString expectedDigest, qint64 maxBytes);
