#pragma once
// Published client releases: a version record with its archive under
// "/download/update/" and the archive's MD5, plus the faults a download can
// meet (a wrong or missing digest, a stalled or broken-off transfer, an HTML
// error page in place of the archive).

#include "sandbox_http.h"

#include <QHash>

struct SandboxState;
class SandboxRouter;

struct SandboxRelease {
    enum class Fault { none, wrongDigest, emptyDigest, stall, earlyClose, html404 };

    QString type = QStringLiteral("windows"); // device type of the version query
    QString versionName;
    QString minVersionCode;
    QString modifyContent = QStringLiteral("Faster connections and fixes");
    QByteArray archive;
    QString archiveName = QStringLiteral("trevo-update.zip");
    Fault fault = Fault::none;
    int faultTimes = 1;      // downloads that meet the fault (digest faults are permanent)
    int stallMs = 600000;    // how long a stalled download waits before its answer

    static std::optional<Fault> faultFromText(const QString &text);
};

struct SandboxUpdates {
    static inline const QString downloadPrefix = QStringLiteral("/download/update/");
    QHash<QString, QByteArray> archives;        // download path -> bytes
    QHash<QString, int> truncatedDownloads;     // download path -> downloads left that break off halfway
};

// Makes `release` the only published version of its type and returns its record.
SandboxJson publishRelease(SandboxState &state, const SandboxRelease &release);

void addUpdateRoutes(SandboxRouter &router);
// POST "/__sandbox/release": the JSON form of SandboxRelease ("archive" in Base64, "fault" by name).
SandboxReply publishReleaseControl(const SandboxRequest &request, SandboxState &state);
