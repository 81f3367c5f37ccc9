import QtQuick
import Trevo

// One row of a white block: an optional icon, the label (with an optional
// second line), a grey text on the right, an arrow when tappable, and a thin
// divider below unless it is the last row.
Item {
    id: row
    property string icon
    property string label
    property string subtitle
    property string rightText
    property bool tappable: true
    property bool divider: true
    default property alias trailing: trailingRow.data
    signal tapped()

    width: parent ? parent.width : 0
    height: subtitle.length > 0 ? Math.max(60, labels.implicitHeight + 20) : 48

    MouseArea {
        anchors.fill: parent
        enabled: row.tappable
        onClicked: row.tapped()
    }
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Image {
            visible: row.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            sourceSize: Qt.size(44, 44)
            source: row.icon.length > 0 ? Theme.svg + row.icon : ""
        }
        Column {
            id: labels
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 40 - (row.icon.length > 0 ? 34 : 0) - trailingRow.width
            spacing: 2
            Text {
                text: row.label
                font.pixelSize: 15
                color: Theme.text
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                wrapMode: Text.WordWrap
                text: row.subtitle
                font.pixelSize: 12
                color: Theme.grey
            }
        }
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            visible: row.rightText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: row.rightText
            font.pixelSize: 13
            color: Theme.grey
        }
        RightArrow {
            visible: row.tappable
            anchors.verticalCenter: parent.verticalCenter
            size: 20
        }
    }
    Rectangle {
        visible: row.divider
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        height: 1
        color: Theme.divider
    }
}
