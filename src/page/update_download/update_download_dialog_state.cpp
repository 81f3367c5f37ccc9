/*
 * Ties both progress values to one signal and rounds the share to a whole percent; for example,
 * 0.456 gives 46.
 */
#include "page/update_download/update_download_dialog_state.h"

#include <cmath>

UpdateDownloadDialogState::UpdateDownloadDialogState(QObject *parent) : QObject(parent)
{
    m_subscriptions.push_back(notifySignal(progress, this, &UpdateDownloadDialogState::progressChanged));
    m_subscriptions.push_back(notifySignal(isIndeterminate, this, &UpdateDownloadDialogState::progressChanged));
}

int UpdateDownloadDialogState::percent() const { return int(std::round(progress() * 100.0)); }
