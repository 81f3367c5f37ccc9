import QtQuick
import Trevo

// The title bar: the title in bold, a back arrow on the leading side (the
// back action when given, else the previous screen), actions on the other.
// Taller on macOS, where the window's own buttons sit in it.
Rectangle {
    id: bar
    property string title
    property var backAction: null
    property bool showBack: true
    default property alias actions: actionRow.data

    implicitHeight: Tools.platformName() === "macos" ? 86 : 56
    height: implicitHeight
    color: Theme.page

    Image {
        objectName: "appbarBack"
        visible: bar.showBack
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (56 - height) / 2
        width: 24; height: 24
        sourceSize: Qt.size(48, 48)
        source: Theme.svg + "common_icon_back.svg"
        mirror: I18n.rightToLeft
        MouseArea {
            anchors.fill: parent
            anchors.margins: -10
            onClicked: bar.backAction ? bar.backAction() : Navigator.back()
        }
    }
    Text {
        objectName: "appbarTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        height: 56
        width: parent.width - 120
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: bar.title
        font.pixelSize: 18
        font.bold: true
        color: Theme.text
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.bottom: parent.bottom
        height: 56
        spacing: 8
    }
}
