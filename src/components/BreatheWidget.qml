import QtQuick
import Trevo

// The pulsing background of the connecting face: the connected picture
// growing to 1.1 and back, a second each way, while it is shown.
Image {
    width: 225; height: 225
    sourceSize: Qt.size(450, 450)
    source: Theme.svg + "home_bg_connected.svg"
    SequentialAnimation on scale {
        running: visible
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.1; duration: 1000; easing.type: Easing.InQuad }
        NumberAnimation { from: 1.1; to: 1.0; duration: 1000; easing.type: Easing.InQuad }
    }
}
