import QtQuick
import Trevo

// A location's round flag. While the picture loads, and when it cannot be
// loaded (or is not a web address), the round error picture shows. A thin
// grey ring frames it, except for the service's own smart location.
Item {
    id: icon
    property var location: ({})
    property real size: 20
    readonly property string url: location && location.iconUrl ? location.iconUrl : ""
    readonly property bool loaded: flag.status === Image.Ready

    width: size; height: size

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        clip: true
        color: "transparent"
        Image {
            id: flag
            objectName: "locationIconFlag"
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: true
            sourceSize: Qt.size(icon.size * 2, icon.size * 2)
            source: Tools.isWebImage(icon.url) ? icon.url : ""
            visible: status === Image.Ready
        }
        Image {
            objectName: "locationIconError"
            anchors.fill: parent
            visible: !icon.loaded
            sourceSize: Qt.size(icon.size * 2, icon.size * 2)
            source: Theme.svg + "icon_img_error.svg"
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: icon.location && icon.location.routerName === "smartcn-trevo001p" ? 0 : 0.5
        border.color: Theme.grey
    }
}
