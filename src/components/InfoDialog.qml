import QtQuick
import Trevo 1.0

// A message dialog: optional picture, optional title, the text (left-aligned)
// and one full-width "ok" button.
DialogCard {
    id: dialog

    property int entryId: 0
    property string title: ""
    property string text: ""
    property string iconSource: ""

    OverlayTheme { id: theme }

    Image {
        visible: dialog.iconSource !== ""
        source: dialog.iconSource
        anchors.horizontalCenter: parent.horizontalCenter
        sourceSize.height: 72
        fillMode: Image.PreserveAspectFit
        asynchronous: false
    }

    Text {
        objectName: "infoDialogTitle"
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
        objectName: "infoDialogText"
        width: parent.width
        text: dialog.text
        font.pixelSize: 15
        lineHeight: 1.25
        color: theme.textColor
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
    }

    DialogButton {
        objectName: "infoDialogOk"
        width: parent.width
        text: I18n.revision, I18n.text("ok")
        onClicked: Dialogs.press(dialog.entryId, "ok")
    }
}
