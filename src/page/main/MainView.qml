import QtQuick
import QtQuick.Controls
import Trevo

// The main screen.
Page {
    id: page
    required property var logic
    required property var screenState

    objectName: "mainView"
    background: Rectangle { color: "#F5F6F8" }
    Component.onCompleted: logic.onReady()

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Trevo"
            font.pixelSize: 28
            font.bold: true
            color: "#1B1F2A"
        }
        Text {
            objectName: "mainGreeting"
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.revision, (page.screenState.signedIn ? I18n.text("home") : I18n.text("pleaseSignIn"))
            font.pixelSize: 15
            color: "#6B7280"
        }
    }
}
