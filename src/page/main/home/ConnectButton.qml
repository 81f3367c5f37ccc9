import QtQuick
import Trevo
import "../../../components"

// The large button's face for a connect state: unConnected (and anything
// unknown), connecting and reloadConnect (pulsing, ring turning), connected.
Item {
    id: face
    property string connectState: "unConnected"
    readonly property bool busy: connectState === "connecting" || connectState === "reloadConnect"
    readonly property bool on: connectState === "connected"
    readonly property bool active: busy || on

    width: 200; height: 200
    onBusyChanged: if (!busy) ring.rotation = 0

    Image {
        visible: !face.active
        anchors.centerIn: parent
        width: 225; height: 225
        sourceSize: Qt.size(450, 450)
        source: Theme.svg + "home_bg_unconnect.svg"
    }
    BreatheWidget {
        visible: face.busy
        anchors.centerIn: parent
    }
    Image {
        visible: face.on
        anchors.centerIn: parent
        width: 225; height: 225
        sourceSize: Qt.size(450, 450)
        source: Theme.svg + "home_bg_connected.svg"
    }
    Image {
        anchors.centerIn: parent
        width: 124; height: 124
        sourceSize: Qt.size(248, 248)
        source: Theme.svg + (face.active ? "home_bg_connect_center.svg" : "home_bg_connect_center_unconnect.svg")
    }
    Image {
        anchors.centerIn: parent
        width: 96; height: 96
        sourceSize: Qt.size(192, 192)
        source: Theme.svg + (face.active ? "home_bg_power.svg" : "home_bg_power_unconnect.svg")
    }
    Text {
        objectName: "connectButtonLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 75
        text: I18n.revision, I18n.text(face.busy ? "connecting" : (face.on ? "connected" : "connect"))
        color: "white"
        font.bold: true
        font.pixelSize: 12
    }
    Image {
        id: ring
        anchors.centerIn: parent
        width: 160; height: 160
        sourceSize: Qt.size(320, 320)
        source: Theme.svg + (face.active ? "home_icon_rotate.svg" : "home_icon_rotate_unconnect.svg")
        RotationAnimation on rotation {
            running: face.busy
            loops: Animation.Infinite
            from: 0; to: 360
            duration: 2000
        }
    }
}
