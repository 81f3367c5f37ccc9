#pragma once
#include "common/task.h"
#include "module/check_version_response_entity.h"
#include "page/update_download/update_download_dialog_state.h"

#include <QObject>
#include <QUrl>

// Controller of the Windows download dialog: downloads the release's archive
// next to the client with progress, checks it against the published digest
// and hands it to the updater. It lives exactly as long as its dialog, which
// neither the back gesture nor a tap outside closes.
class UpdateDownloadDialogLogic : public QObject {
    Q_OBJECT

public:
    static inline const QUrl component = QUrl(QStringLiteral("qrc:/page/update_download/UpdateDownloadDialog.qml"));

    UpdateDownloadDialogLogic(CheckVersionResponseData record, bool forced, QObject *parent = nullptr);

    // Shows the dialog with a new controller and starts the download.
    static void open(CheckVersionResponseData record, bool forced);

    UpdateDownloadDialogState &state() { return *m_state; }
    bool isForced() const { return m_forced; }

    // W2-W5: download, check, hand over; every failure ends as its toast.
    Task<void> download();
    // The progress text of the download ("0.5"; "" while the total is unknown).
    void onProgress(const QString &text);
    // Closes the dialog (which deletes this controller).
    void close();

private:
    CheckVersionResponseData m_record;
    bool m_forced;
    int m_dialogId = 0;
    UpdateDownloadDialogState *m_state;
};
