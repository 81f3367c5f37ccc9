/*
 * Runs one update download in the dialog it opens. open creates the controller, shows the dialog
 * with the controller and its state as properties, and starts download without awaiting it.
 * download fetches the archive to the update path and feeds progress into the state. It then
 * verifies the archive against the record's digest and size, and hands the outcome to UpdateUtils.
 * On failure it closes the dialog; on success it passes a callback that closes it. The dialog's
 * close callback ends the update flow and schedules the controller's deletion, so later steps
 * reach the controller only through a QPointer.
 */
#include "page/update_download/update_download_dialog_logic.h"

#include "common/thread_utils.h"
#include "network/file_download.h"
#include "tools/dialog_utils.h"
#include "tools/logger/logger_manager.h"
#include "tools/update_handover.h"
#include "tools/update_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

UpdateDownloadDialogLogic::UpdateDownloadDialogLogic(CheckVersionResponseData record, bool forced, QObject *parent)
    : QObject(parent), m_record(std::move(record)), m_forced(forced), m_state(new UpdateDownloadDialogState(this))
{
}

void UpdateDownloadDialogLogic::open(CheckVersionResponseData record, bool forced)
{
    // A child of the application object: gone before the services shut down.
    auto *logic = new UpdateDownloadDialogLogic(std::move(record), forced, QCoreApplication::instance());
    DialogContent content;
    content.component = component;
    content.properties = {{QStringLiteral("logic"), QVariant::fromValue<QObject *>(logic)},
                          {QStringLiteral("screenState"), QVariant::fromValue<QObject *>(logic->m_state)}};
    // Only the flow itself closes it (a loading overlay's dismissal passes over it).
    content.keepOnDismiss = true;
    QPointer<UpdateDownloadDialogLogic> guard(logic);
    // close needs the dialog id it returns. The guard skips the deletion if the controller has
    // already been destroyed.
    logic->m_dialogId = DialogUtils::showDialog(content, false, false, [guard] {
        UpdateUtils::endFlow();
        if (guard)
            guard->deleteLater();
    });
    logic->download().detach();
}

void UpdateDownloadDialogLogic::onProgress(const QString &text)
{
    // An empty text means the total is unknown; the bar turns indeterminate and keeps its last
    // value.
    if (text.isEmpty()) {
        m_state->isIndeterminate = true;
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Unparsable text is ignored, leaving both progress values unchanged.
    if (!ok)
        return;
    m_state->isIndeterminate = false;
    m_state->progress = value;
}

void UpdateDownloadDialogLogic::close()
{
    // Any name closes the entry; the dialog has no other action.
    if (DialogUtils::instance().isOpen(m_dialogId))
        DialogUtils::instance().press(m_dialogId, QStringLiteral("close"));
}

Task<void> UpdateDownloadDialogLogic::download()
{
    QPointer<UpdateDownloadDialogLogic> self(this);
    // Copied out before any await, so fail and the later steps need no members once the controller
    // may have been deleted.
    const bool forced = m_forced;
    const UpdatePaths paths = UpdatePaths::current();
    const QString url = recordField(m_record.downloadURL);
    const QString digest = recordField(m_record.apkMd5);
    const qint64 declaredSize = recordField<qint64>(m_record.apkSize, 0);
    const auto fail = [self, forced](const QString &text) {
        if (self)
            self->close();
        UpdateUtils::downloadError(text, forced);
    };

    writeOperationLog(QStringLiteral("downloadZip ") + url);
    // Nothing of an earlier attempt may be taken for this one.
    QFile::remove(paths.zipPath);
    FileDownload::Progress progress = [self](qint64 received, qint64 total) {
        if (self)
            self->onProgress(UpdateUtils::progressText(received, total));
    };
    const FileDownloadResult result = co_await FileDownload::downloadFile(url, paths.zipPath, std::move(progress));
    if (!result.ok()) {
        writeOperationLog(QStringLiteral("downloadError: ") + result.problem, LogLevel::error);
        // Only a timeout gets its own text; every other download failure is reported as "Download
        // error".
        fail(result.failure == FileDownloadResult::Failure::timeout ? QStringLiteral("Timeout")
                                                                    : QStringLiteral("Download error"));
        co_return;
    }

    // Captures copies rather than the controller, since it runs through ThreadUtils::run outside
    // the controller's QPointer guard.
    auto verify = [paths, digest, declaredSize] {
        const QString problem = UpdateHandover::verifyArchive(paths.zipPath, digest, declaredSize);
        if (!problem.isEmpty())
            QFile::remove(paths.zipPath); // never handed over
        return problem;
    };
    const QString problem = co_await ThreadUtils::run(std::move(verify));
    if (!problem.isEmpty()) {
        writeOperationLog(QStringLiteral("downloadError: ") + problem, LogLevel::error);
        fail(QStringLiteral("Download error"));
        co_return;
    }

    writeOperationLog(QStringLiteral("downloadSuccess"));
    std::function<void()> closeDialog = [self] {
        if (self)
            self->close();
    };
    co_await UpdateUtils::downloadSuccess(forced, std::move(closeDialog));
}
