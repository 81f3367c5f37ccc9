import QtQuick
import Trevo 1.0

// A question dialog: the title, then a content component or the content
// text, then "cancel" (outlined, left) and "confirm" (filled, right).
DialogCard {
    id: dialog

    property int entryId: 0
    property string title: ""
    property string text: ""
    property url componentUrl: ""
    property var componentProperties: ({})

    OverlayTheme { id: theme }

    Text {
        objectName: "confirmDialogTitle"
        visible: dialog.title !== ""
        width: parent.width
        text: dialog.title
        font.pixelSize: 18
        font.weight: Font.Bold
        color: theme.titleColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Text {
        objectName: "confirmDialogText"
        visible: dialog.componentUrl.toString() === "" && dialog.text !== ""
        width: parent.width
        text: dialog.text
        font.pixelSize: 15
        lineHeight: 1.25
        color: theme.textColor
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    DialogContentLoader {
        visible: dialog.componentUrl.toString() !== ""
        width: parent.width
        entryId: dialog.entryId
        componentUrl: dialog.componentUrl
        componentProperties: dialog.componentProperties
    }

    Row {
        width: parent.width
        spacing: 12

        DialogButton {
            objectName: "confirmDialogCancel"
            width: (parent.width - parent.spacing) / 2
            outlined: true
            text: I18n.revision, I18n.text("cancel")
            onClicked: Dialogs.press(dialog.entryId, "cancel")
        }

        DialogButton {
            objectName: "confirmDialogConfirm"
            width: (parent.width - parent.spacing) / 2
            text: I18n.revision, I18n.text("confirm")
            onClicked: Dialogs.press(dialog.entryId, "confirm")
        }
    }
}
