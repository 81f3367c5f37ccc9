/*
 * Keeps the core's GeoIP database present and current: initMMDB copies the bundled resource into
 * place, then detaches _checkVersion, which fetches the published digest, lets the worker-thread
 * file step promote or judge the files, and downloads a new candidate when needed. Two flags tie
 * the pieces together: m_checkRunning stops a second check from starting, and m_promotionPending
 * makes copyAssetsFile wait on promotionSettled until the check is past its rename, so no copy
 * runs while a promotion may replace the file.
 */
#include "connection/dbutils.h"

#include "app_config.h"
#include "common/async.h"
#include "config/path_constant.h"
#include "connection/geoip_digest.h"
#include "connection/geoip_download.h"
#include "network/http_exchange.h"
#include "tools/file_utils.h"
#include "tools/logger/logger_manager.h"

#include <QFileInfo>

namespace {
void log(const QString &message) { writeOperationLog(message); }

// A digest text for the log: short, on one line.
QString shown(const QString &text)
{
    // Escaping happens after the cut, so the shown piece can grow past 80 characters; a
    // 100-character text shows its first 80 and ends in ..." to mark the cut.
    QString line = text.left(80);
    line.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + line + (text.size() > 80 ? QLatin1String("...\"") : QLatin1String("\""));
}
} // namespace

// A function-local static; with the constructor private, this is the only instance.
DBUtils &DBUtils::instance()
{
    static DBUtils utils;
    return utils;
}

QString DBUtils::dbFilePathConnect() { return PathConstant::dbFilePath(); }
QString DBUtils::dbFilePathDownload() { return PathConstant::dbDownloadFilePath(); }

QString DBUtils::downloadUrl()
{
    return AppConfig::instance().environment().geoipOrigin + QStringLiteral("/download/GeoIP2-Country.mmdb");
}

QString DBUtils::shaVersionUrl() { return downloadUrl() + QStringLiteral(".sha256sum"); }

Task<void> DBUtils::initMMDB()
{
    // Copies first, waiting for any promotion an earlier check still has pending.
    co_await copyAssetsFile(dbFilePathConnect(), dbFilePathAssets);
    // Only _checkVersion sets this flag, so a second initMMDB during a check still copies but
    // starts nothing.
    if (m_checkRunning)
        co_return;
    // Detached: initMMDB returns at once, and the check reports its end through checkFinished.
    _checkVersion(dbFilePathConnect(), dbFilePathDownload(), downloadUrl(), shaVersionUrl()).detach();
}

Task<void> DBUtils::copyAssetsFile(QString target, QString asset)
{
    // The core must not start on a file that is about to be replaced.
    while (m_promotionPending)
        co_await signalAwaiter(this, &DBUtils::promotionSettled);
    // Only a missing or empty file triggers the copy; an existing, possibly outdated database
    // stays for the check to replace.
    if (QFileInfo(target).size() > 0)
        co_return;
    log(QStringLiteral("不存在_dbFilePathConnect，去copy"));
    // A local, not a temporary inside the co_await: GCC 12 destroys such
    // temporaries twice.
    const QString resource = asset.startsWith(QLatin1String(":/")) ? asset : QStringLiteral(":/") + asset;
    try {
        // Written through a temporary file: an interrupted copy leaves no half database.
        co_await FileUtils::copyFile(resource, target);
    } catch (const std::exception &e) {
        log(QStringLiteral("GeoIP database copy failed: ") + QString::fromUtf8(e.what()));
        // The failure is only logged; the next call tries the copy again.
        co_return;
    }
    log(QStringLiteral("copy结束"));
}

Task<void> DBUtils::_checkVersion(QString connectPath, QString downloadPath, QString downloadUrl, QString digestUrl)
{
    m_checkRunning = true;
    // Both flags are set before the first co_await, so a copyAssetsFile that arrives during the
    // digest request already waits.
    m_promotionPending = true;
    try {
        const QString published = co_await _getServiceDbMD5(digestUrl);
        const std::optional<QString> online = GeoipDigest::accept(published);
        // An empty answer from a failed request ends here too; the pending promotion is then
        // settled by the call after the try block.
        if (!online) {
            log(QStringLiteral("GeoIP digest unusable, no download and no promotion: ") + shown(published));
        } else {
            const GeoipFileReport report = co_await checkGeoipFilesOnWorker(connectPath, downloadPath, *online);
            if (report.candidate == GeoipFileReport::Candidate::none)
                _compareLocalVsOnline(report);
            else
                _compareDownloadVsOnline(report);
            // Settled before the download, so core starts waiting on it are not held for the whole
            // transfer.
            settlePromotion();
            // A download follows when the candidate differs, or when there is no candidate and the
            // core's copy does not match; after promoted or promotionFailed the candidate already
            // had the online digest, so nothing is fetched.
            const bool stale = report.candidate == GeoipFileReport::Candidate::differs ||
                               (report.candidate == GeoipFileReport::Candidate::none && !report.localMatches);
            if (stale)
                co_await _downloadDB(downloadPath, downloadUrl, *online);
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("GeoIP check failed: ") + QString::fromUtf8(e.what()));
    }
    // A no-op once the earlier call ran, but it covers the unusable-digest and exception paths so
    // waiters are released on every path.
    settlePromotion();
    m_checkRunning = false;
    Q_EMIT checkFinished();
}

Task<QString> DBUtils::_getServiceDbMD5(QString digestUrl)
{
    // A plain GET with no body and default options.
    HttpExchange exchange(DioManager::instance().apiClient(), QStringLiteral("get"), digestUrl, std::nullopt,
                          std::monostate{}, RequestOptions{});
    const HttpOutcome outcome = co_await exchange.run();
    // A transport failure gives no HttpAnswer, hence an empty string, which GeoipDigest::accept
    // rejects.
    const auto *answer = std::get_if<HttpAnswer>(&outcome);
    co_return answer ? GeoipDigest::firstField(answer->bodyText()) : QString();
}

Task<void> DBUtils::_downloadDB(QString target, QString url, QString expectedDigest)
{
    log(QStringLiteral("开始下载最新db"));
    // The candidate goes to the download path; only a later check promotes it.
    const GeoipDownloadResult result = co_await downloadDatabase(url, target, expectedDigest, maxDatabaseBytes);
    if (result.ok())
        log(QStringLiteral("下载DB完成"));
    else
        log(QStringLiteral("GeoIP download failed, nothing replaced: ") + result.problem);
}

void DBUtils::_compareLocalVsOnline(const GeoipFileReport &report)
{
    log(QStringLiteral("不存在上一次下载的db"));
    // With no candidate, only the log records whether the core's copy matches; the download
    // decision is taken in _checkVersion.
    log(report.localMatches ? QStringLiteral("本地db和线上db版本：一致") : QStringLiteral("本地db和线上db版本：不一致"));
}

void DBUtils::_compareDownloadVsOnline(const GeoipFileReport &report)
{
    log(QStringLiteral("存在上一次下载的db"));
    switch (report.candidate) {
    case GeoipFileReport::Candidate::differs:
        log(QStringLiteral("上次下载的db和线上db版本：不一致"));
        break;
    case GeoipFileReport::Candidate::promoted:
        // One rename replaced the old file (its deletion) and put the candidate in its place.
        log(QStringLiteral("上次下载的db和线上db版本：一致"));
        log(QStringLiteral("删除_dbFilePathConnect"));
        log(QStringLiteral("删除_dbFilePathConnect完成"));
        log(QStringLiteral("_dbFilePathConnect改名——开始"));
        log(QStringLiteral("_dbFilePathConnect改名——完成"));
        break;
    case GeoipFileReport::Candidate::promotionFailed:
        log(QStringLiteral("上次下载的db和线上db版本：一致"));
        log(QStringLiteral("_dbFilePathConnect改名——开始"));
        log(QStringLiteral("GeoIP promotion failed, the database in use is kept: ") + report.error);
        break;
    case GeoipFileReport::Candidate::none:
        break;
    }
}

// Emits only on the change from pending to settled, so each check emits promotionSettled at most
// once.
void DBUtils::settlePromotion()
{
    if (!m_promotionPending)
        return;
    m_promotionPending = false;
    Q_EMIT promotionSettled();
}

// Clears both flags without emitting either signal.
void DBUtils::resetForTesting()
{
    m_checkRunning = false;
    m_promotionPending = false;
}
