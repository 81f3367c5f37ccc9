#include "connection/geoip_files.h"

#include "common/async.h"
#include "tools/file_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <filesystem>
#include <memory>
#include <system_error>

std::optional<QString> databaseDigest(const QString &path)
{
    if (QFileInfo(path).size() <= 0)
        return std::nullopt;
    return FileUtils::getSha256(path);
}

GeoipFileReport checkGeoipFiles(const QString &connectPath, const QString &downloadPath, const QString &onlineDigest)
{
    GeoipFileReport report;
    const auto candidateDigest = databaseDigest(downloadPath);
    if (!candidateDigest) {
        QFile::remove(downloadPath); // an empty leftover, if any
        report.localMatches = databaseDigest(connectPath) == onlineDigest;
        return report;
    }
    if (*candidateDigest != onlineDigest) {
        report.candidate = GeoipFileReport::Candidate::differs;
        return report;
    }
    // rename() replaces the target in one step (MoveFileEx with replacing on
    // Windows): the core's database is either the old file or the new one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(downloadPath.toStdU16String()),
                            std::filesystem::path(connectPath.toStdU16String()), error);
    if (error) {
        report.candidate = GeoipFileReport::Candidate::promotionFailed;
        report.error = QString::fromStdString(error.message());
    } else {
        report.candidate = GeoipFileReport::Candidate::promoted;
    }
    return report;
}

void GeoipFileWorker::check(const QString &connectPath, const QString &downloadPath, const QString &onlineDigest)
{
    Q_EMIT checked(checkGeoipFiles(connectPath, downloadPath, onlineDigest));
}

namespace {
// The worker thread and its object; ending it waits for the thread, which
// only ever runs one short file step.
struct WorkerThread {
    QThread thread;
    std::unique_ptr<GeoipFileWorker> worker = std::make_unique<GeoipFileWorker>();

    WorkerThread()
    {
        thread.setObjectName(QStringLiteral("geoip-files"));
        worker->moveToThread(&thread);
        thread.start();
    }
    ~WorkerThread()
    {
        thread.quit();
        thread.wait();
    }
};

// Sends the request once the answer's connection exists, so it cannot be missed.
class CheckAwaiter {
public:
    CheckAwaiter(GeoipFileWorker *worker, QString connectPath, QString downloadPath, QString onlineDigest)
        : m_worker(worker), m_connectPath(std::move(connectPath)), m_downloadPath(std::move(downloadPath)),
          m_onlineDigest(std::move(onlineDigest))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_context = std::make_unique<QObject>();
        QObject *context = m_context.get();
        // The worker emits on its thread; the context lives on ours, so this is queued.
        QObject::connect(m_worker, &GeoipFileWorker::checked, context, [this, h, context](GeoipFileReport report) {
            m_report = std::move(report);
            async_detail::resumeLater(context, h);
        });
        QMetaObject::invokeMethod(
            m_worker,
            [worker = m_worker, connect = m_connectPath, download = m_downloadPath, online = m_onlineDigest] {
                worker->check(connect, download, online);
            },
            Qt::QueuedConnection);
    }
    GeoipFileReport await_resume() { return std::move(m_report); }

private:
    GeoipFileWorker *m_worker;
    QString m_connectPath;
    QString m_downloadPath;
    QString m_onlineDigest;
    std::unique_ptr<QObject> m_context;
    GeoipFileReport m_report;
};
} // namespace

Task<GeoipFileReport> checkGeoipFilesOnWorker(QString connectPath, QString downloadPath, QString onlineDigest)
{
    WorkerThread worker;
    co_return co_await CheckAwaiter(worker.worker.get(), std::move(connectPath), std::move(downloadPath),
                                    std::move(onlineDigest));
}
