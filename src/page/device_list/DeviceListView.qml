import QtQuick
import Trevo
import "../../components"

// The devices signed in to the account; every one but this device can be
// removed (after a question).
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "deviceListView"
    title: I18n.revision, I18n.text("devices")
    Component.onCompleted: logic.onReady()

    Flickable {
        anchors.fill: parent
        contentHeight: list.height + 32
        clip: true
        BaseContainer {
            id: list
            x: 16; y: 8
            width: parent.width - 32
            visible: page.screenState.rows.length > 0
            Repeater {
                model: page.screenState.rows
                delegate: Item {
                    required property var modelData
                    required property int index
                    objectName: "deviceRow" + index
                    width: list.width
                    height: 64
                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: remove.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            objectName: "deviceName"
                            width: parent.width
                            text: modelData.name
                            elide: Text.ElideRight
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Theme.text
                        }
                        Text {
                            objectName: "deviceLoggedTime"
                            width: parent.width
                            text: modelData.loggedTime
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: Theme.grey
                        }
                    }
                    Image {
                        id: remove
                        objectName: "deviceRemove" + index
                        visible: !modelData.isCurrent
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 22
                        sourceSize: Qt.size(44, 44)
                        source: Theme.svg + "icon_remove.svg"
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -8
                            onClicked: page.logic.tapRemove(index)
                        }
                    }
                    Rectangle {
                        visible: index < page.screenState.rows.length - 1
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 16
                        height: 1
                        color: Theme.divider
                    }
                }
            }
        }
    }
}
