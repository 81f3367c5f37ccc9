import QtQuick
import QtQuick.Templates as T

// A flat rounded button of the dialogs: filled in the primary colour, or
// outlined when `outlined` is set. Taps are only forwarded.
T.Button {
    id: control

    property bool outlined: false

    OverlayTheme { id: theme }

    implicitHeight: theme.buttonHeight
    implicitWidth: Math.max(96, implicitContentWidth + 32)
    focusPolicy: Qt.NoFocus

    contentItem: Text {
        text: control.text
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: control.outlined ? theme.primary : "#FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: height / 2
        color: control.outlined ? (control.down ? "#EEF3FF" : "#FFFFFF")
                                : (control.down ? theme.primaryPressed : theme.primary)
        border.width: control.outlined ? 1 : 0
        border.color: theme.primary
    }
}
