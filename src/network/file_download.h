#pragma once
// A streaming download on the download client of DioManager: the bytes go to
// a temporary file beside the target as they arrive, and the file is renamed
// into place only when the answer was a 2xx, not an HTML page, and arrived
// whole (its announced length). Otherwise the target is left as it was and
// the temporary file is removed.

#include "common/task.h"

#include <QString>
#include <QUrl>
#include <functional>

struct FileDownloadResult {
    enum class Failure {
        none,
        timeout,  // the connect, send or receive time-out passed
        refused,  // an address that is not allowed, a non-2xx answer or an HTML page
        transfer, // the connection failed or broke off, or the answer was empty
        file,     // the file could not be written
    };
    Failure failure = Failure::none;
    QString problem;
    qint64 size = 0; // bytes written

    bool ok() const { return failure == Failure::none; }
};

namespace FileDownload {
// `received` so far and the announced `total` (-1 when the answer has no length).
using Progress = std::function<void(qint64 received, qint64 total)>;

// HTTPS, or plain HTTP to a loopback host while the API origin itself is a
// loopback HTTP origin (a local stand-in of the service). Redirects are held
// to the same rule, so HTTPS is never left for HTTP.
bool isAllowedAddress(const QUrl &url);

Task<FileDownloadResult> downloadFile(QString url, QString target, Progress onProgress = {});
} // namespace FileDownload
