import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The operation log, one row per line in file order, with copy and clear.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "logView"
    title: I18n.revision, I18n.text("logs")
    Component.onCompleted: logic.onReady()

    actions: [
        Image {
            objectName: "logCopy"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: 24; height: 24
            sourceSize: Qt.size(48, 48)
            source: Theme.svg + "icon_copy.svg"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: page.logic.copy()
            }
        },
        Image {
            objectName: "logClear"
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            width: 24; height: 24
            sourceSize: Qt.size(48, 48)
            source: Theme.svg + "icon_delete.svg"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: page.logic.clear()
            }
        }
    ]

    ListView {
        objectName: "logLines"
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        model: page.screenState.linesModel
        // Only the rows on screen exist: a long log stays light.
        reuseItems: true
        delegate: Text {
            required property string line
            width: ListView.view.width
            text: line
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 11
            font.family: "monospace"
            color: Theme.text
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
