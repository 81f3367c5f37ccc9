#pragma once
// The file steps of the GeoIP start-up check. They read whole databases to
// digest them, so they run on a worker thread of their own, which receives
// its inputs and hands back its report as values through queued signals.

#include "common/task.h"

#include <QObject>
#include <QString>

#include <optional>

struct GeoipFileReport {
    enum class Candidate {
        none,            // no downloaded candidate (an empty file counts as none)
        differs,         // a candidate whose digest is not the published one
        promoted,        // the candidate matched and now is the core's database
        promotionFailed, // it matched, but could not replace the core's database
    };
    Candidate candidate = Candidate::none;
    // With no candidate: whether the core's database has the published digest.
    bool localMatches = false;
    QString error; // why the promotion failed
};

// SHA-256 of a database file in lower-case hex; none when the file is
// missing or empty (an empty database is as good as none).
std::optional<QString> databaseDigest(const QString &path);

// On the calling thread: compares the candidate (else the core's database)
// with the published digest and, when the candidate matches, moves it over
// the core's database in one rename, so that a failure keeps the old file.
GeoipFileReport checkGeoipFiles(const QString &connectPath, const QString &downloadPath, const QString &onlineDigest);

// checkGeoipFiles on a new worker thread; the caller waits without blocking.
Task<GeoipFileReport> checkGeoipFilesOnWorker(QString connectPath, QString downloadPath, QString onlineDigest);

// Lives on the worker thread: one request in, one report out.
class GeoipFileWorker : public QObject {
    Q_OBJECT
public:
    void check(const QString &connectPath, const QString &downloadPath, const QString &onlineDigest);
Q_SIGNALS:
    void checked(GeoipFileReport report);
};
