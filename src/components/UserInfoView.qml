import QtQuick
import Trevo

// The user block: the picture and the signed-in user's address (or "Please
// sign in"), with an arrow when it can be tapped. The address always reads
// left to right; under a right-to-left language it sits on the right.
Rectangle {
    id: block
    property string name
    property var action: null

    height: 64
    radius: 12
    color: "white"

    MouseArea {
        anchors.fill: parent
        enabled: block.action !== null
        onClicked: block.action()
    }
    Image {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 32; height: 32
        sourceSize: Qt.size(64, 64)
        source: Theme.svg + "suerneme.svg"
    }
    Text {
        objectName: "userInfoName"
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: arrow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: block.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.text
        // Mirrored with the row: on the right under a right-to-left language,
        // while the address itself still reads left to right.
        horizontalAlignment: Text.AlignLeft
    }
    RightArrow {
        id: arrow
        visible: block.action !== null
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }
}
