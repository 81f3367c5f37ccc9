/*
 * Opens the refused-country dialog through DialogUtils, first scanning the dialog model for an
 * open copy with the same component URL and returning that copy's id instead of opening another.
 */
#include "tools/not_available_use_view.h"

#include "tools/dialog_utils.h"

const QUrl NotAvailableUseView::componentUrl(QStringLiteral("qrc:/components/NotAvailableUseView.qml"));
const QString NotAvailableUseView::imageSource = QStringLiteral("qrc:/assets/svg/login_icon_no_available.svg");

int NotAvailableUseView::show(std::function<void()> onConfirm)
{
    DialogUtils &dialogs = DialogUtils::instance();
    // Scans from the top row down, so with several matches the top-most one's id is returned.
    for (int row = dialogs.rowCount() - 1; row >= 0; --row) {
        const QModelIndex index = dialogs.index(row);
        if (dialogs.data(index, DialogUtils::ComponentUrlRole).toUrl() == componentUrl)
            return dialogs.data(index, DialogUtils::EntryIdRole).toInt();
    }

    DialogContent content;
    content.component = componentUrl;
    content.properties = {
        {QStringLiteral("imageSource"), imageSource},
        {QStringLiteral("messageKey"), QStringLiteral("duePolicy")},
        {QStringLiteral("buttonKey"), QStringLiteral("confirm")},
    };
    // The confirm callback is stored under the same key given as buttonKey.
    content.actions[QStringLiteral("confirm")] = std::move(onConfirm);
    // The client ends from here: a flow closing its own loading overlay must not take this away.
    content.keepOnDismiss = true;
    // Both dismiss flags are false, so only the confirm action closes the dialog.
    return DialogUtils::showDialog(content, /*backDismiss=*/false, /*clickMaskDismiss=*/false);
}
