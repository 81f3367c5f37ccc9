#pragma once
// Upkeep of the GeoIP country database the proxy core routes by.
//
// The core reads "GeoIP2-Country.mmdb" from its folder (dbFilePathConnect).
// The client ships one copy as a resource and puts it there when the core's
// copy is missing or empty. Once per start a background check fetches the
// digest the download host publishes; a different database is downloaded
// as a candidate (dbFilePathDownload), and at the next start a candidate
// whose digest still matches replaces the core's copy in one rename.
// Everything here runs on the main thread except the file steps (digests,
// rename), which run on a worker thread (geoip_files.h).

#include "common/task.h"
#include "connection/geoip_files.h"

#include <QObject>
#include <QString>

class DBUtils : public QObject {
    Q_OBJECT
public:
    static DBUtils &instance();

    static QString dbFilePathConnect();
    static QString dbFilePathDownload();
    // Resource key of the shipped database (":/" + this key).
    static inline const QString dbFilePathAssets = QStringLiteral("assets/GeoIP2-Country.mmdb");
    // On the download host (the environment's geoipOrigin).
    static QString downloadUrl();
    static QString shaVersionUrl();
    // A country database is a few megabytes; anything far larger is not one.
    static constexpr qint64 maxDatabaseBytes = 64LL * 1024 * 1024;

    // Start-up: puts the shipped copy in place when needed, then starts the
    // check in the background and returns. A start while a check still runs
    // starts no second one.
    Task<void> initMMDB();
    // Before every core start and at start-up: waits for a promotion in
    // progress, then copies the asset to `target` when that file is missing
    // or empty. Failures are logged, not thrown.
    Task<void> copyAssetsFile(QString target, QString asset);

    bool isCheckRunning() const { return m_checkRunning; }
    bool isPromotionPending() const { return m_promotionPending; }

    // The background check: digest, file steps, promotion, download.
    Task<void> _checkVersion(QString connectPath, QString downloadPath, QString downloadUrl, QString digestUrl);
    // The digest file's first field ("" when the request fails or answers outside 2xx).
    Task<QString> _getServiceDbMD5(QString digestUrl);
    // Downloads a candidate that must have `expectedDigest`; logs the outcome.
    Task<void> _downloadDB(QString target, QString url, QString expectedDigest);

    void resetForTesting();

Q_SIGNALS:
    // The check has got past its promotion step (whatever the outcome).
    void promotionSettled();
    // The check, including its download, has ended.
    void checkFinished();

private:
    DBUtils() = default;
    void _compareDownloadVsOnline(const GeoipFileReport &report);
    void _compareLocalVsOnline(const GeoipFileReport &report);
    void settlePromotion();

    bool m_checkRunning = false;
    bool m_promotionPending = false;
};
