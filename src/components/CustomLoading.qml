import QtQuick
import Trevo 1.0

// The loading overlay: a transparent full-screen layer that blocks the screen,
// centred on it a dark rounded box with a fading-circle spinner above the
// message in white.
Item {
    id: loading

    // Empty: the message "loading" followed by "...".
    property string message: ""

    OverlayTheme { id: theme }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 120
        height: content.implicitHeight + 40
        radius: 12
        color: theme.darkBox

        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 14

            FadingCircleSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 50
                color: "#FFFFFF"
                duration: 1200
            }

            Text {
                objectName: "loadingText"
                width: parent.width
                text: loading.message !== "" ? loading.message
                                             : (I18n.revision, I18n.text("loading") + "...")
                color: "#FFFFFF"
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
