import QtQuick
import Trevo 1.0

// The toasts: dark rounded texts centred near the bottom, newest lowest.
// They never take a tap.
Item {
    id: toasts

    OverlayTheme { id: theme }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        spacing: 8

        Repeater {
            model: Toasts

            Rectangle {
                required property string text

                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(label.implicitWidth + 40, toasts.width - 64)
                height: label.implicitHeight + 20
                radius: Math.min(height / 2, 20)
                color: theme.darkBox

                OpacityAnimator on opacity {
                    from: 0
                    to: 1
                    duration: 150
                }

                Text {
                    id: label
                    objectName: "toastText"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, toasts.width - 104)
                    text: parent.text
                    color: "#FFFFFF"
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
