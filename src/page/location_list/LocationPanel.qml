import QtQuick
import Trevo
import "../../components"

// A collapsible panel of locations: its header toggles it.
BaseContainer {
    id: panel
    property string title
    property bool expanded: false
    property var locations: []
    property string selectedKey
    property real bottomSpace: 0
    signal toggled()
    signal rowTapped(string key)
    signal heartTapped(string key)

    Item {
        objectName: panel.objectName + "Header"
        width: panel.width
        height: 52
        MouseArea {
            anchors.fill: parent
            onClicked: panel.toggled()
        }
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: panel.title
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Image {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            sourceSize: Qt.size(44, 44)
            source: Theme.svg + "icon_expand.svg"
            rotation: panel.expanded ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 200 } }
        }
    }
    Item {
        width: panel.width
        height: panel.expanded ? list.implicitHeight + panel.bottomSpace : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 200 } }
        Column {
            id: list
            width: parent.width
            Repeater {
                model: panel.locations
                delegate: LocationRow {
                    required property var modelData
                    objectName: panel.objectName + "Row:" + modelData.key
                    location: modelData
                    selected: panel.selectedKey === modelData.key
                    onTapped: panel.rowTapped(modelData.key)
                    onHeartTapped: panel.heartTapped(modelData.key)
                }
            }
        }
    }
}
