import QtQuick
import Trevo

// A flat rounded button. Without an action it is drawn disabled, in grey.
// A tap first takes the keyboard focus away, then runs the action unless the
// previous tap on this button was less than a second ago.
Rectangle {
    id: button
    property var action: null
    property string text
    property real fontSize: 16
    property int fontWeight: Font.DemiBold
    property color fillColor: Theme.green
    property color textColor: "white"
    property color borderColor: "transparent"
    property string iconSource
    readonly property bool enabledLook: action !== null && action !== undefined

    implicitHeight: 48
    implicitWidth: Math.max(120, label.implicitWidth + 48)
    radius: height / 2
    color: enabledLook ? (tap.pressed ? Qt.darker(fillColor, 1.1) : fillColor) : "#D0D4DB"
    border.width: borderColor == "transparent" ? 0 : 1
    border.color: borderColor

    TapThrottle { id: throttle }

    Row {
        anchors.centerIn: parent
        spacing: 6
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.enabledLook ? button.textColor : "white"
            font.pixelSize: button.fontSize
            font.weight: button.fontWeight
        }
        Image {
            visible: button.iconSource.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 18
            source: button.iconSource
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: {
            button.forceActiveFocus()
            if (throttle.accept() && button.enabledLook)
                button.action()
        }
    }
}
