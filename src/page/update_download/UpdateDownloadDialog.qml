import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The download dialog of an update: title, a progress bar (running without
// a value while the size is unknown) and "Current progress: N%".
DialogCard {
    id: card
    required property var logic
    required property var screenState

    objectName: "updateDownloadDialog"

    Column {
        width: parent.width
        spacing: 16
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.revision, I18n.text("downloading")
            font.pixelSize: 17
            font.bold: true
            color: Theme.text
        }
        ProgressBar {
            objectName: "updateDownloadProgress"
            width: parent.width
            from: 0
            to: 1
            value: card.screenState.progress
            indeterminate: card.screenState.indeterminate
        }
        Text {
            objectName: "updateDownloadPercent"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: I18n.revision, I18n.text("currentProgress") + ": " + card.screenState.percent + "%"
            font.pixelSize: 14
            color: Theme.grey
        }
    }
}
