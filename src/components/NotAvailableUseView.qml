import QtQuick
import Trevo 1.0

// Content of the service-unavailable dialog: the picture, the message and one
// button. The button only reports its action; closing and ending the client
// are decided by the caller.
DialogCard {
    id: view

    property string imageSource: ""
    property string messageKey: "duePolicy"
    property string buttonKey: "confirm"

    signal actionPressed(string action)

    OverlayTheme { id: theme }

    spacing: 20

    Image {
        objectName: "notAvailableImage"
        anchors.horizontalCenter: parent.horizontalCenter
        source: view.imageSource
        sourceSize.width: 120
        sourceSize.height: 120
        fillMode: Image.PreserveAspectFit
    }

    Text {
        objectName: "notAvailableText"
        width: parent.width
        text: I18n.revision, I18n.text(view.messageKey)
        font.pixelSize: 15
        lineHeight: 1.3
        color: theme.titleColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    DialogButton {
        objectName: "notAvailableConfirm"
        width: parent.width
        text: I18n.revision, I18n.text(view.buttonKey)
        onClicked: view.actionPressed("confirm")
    }
}
