import QtQuick
import Trevo
import "../../components"

// One location: flag, name, the selection mark of its panel, the heart.
Item {
    id: row
    property var location: ({})
    property bool selected: false
    signal tapped()
    signal heartTapped()

    width: parent ? parent.width : 0
    height: 56

    MouseArea {
        anchors.fill: parent
        onClicked: row.tapped()
    }
    LocationIcon {
        id: flag
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        location: row.location
        size: 35
    }
    Text {
        objectName: "locationName"
        anchors.left: flag.right
        anchors.leftMargin: 12
        anchors.right: mark.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.location.name
        elide: Text.ElideRight
        font.pixelSize: 15
        color: Theme.text
    }
    Image {
        id: mark
        objectName: "locationMark"
        anchors.right: heart.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        sourceSize: Qt.size(44, 44)
        source: Theme.svg + (row.selected ? "icon_check_selected.svg" : "icon_check_unselected.svg")
    }
    Image {
        id: heart
        objectName: "locationHeart"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        sourceSize: Qt.size(44, 44)
        source: Theme.svg + (row.location.isFavorite ? "icon_heart_filled.svg" : "icon_heart_line.svg")
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            onClicked: row.heartTapped()
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: flag.right
        anchors.right: parent.right
        height: 1
        color: Theme.divider
    }
}
