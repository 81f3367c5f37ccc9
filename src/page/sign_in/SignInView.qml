import QtQuick
import QtQuick.Controls
import Trevo

// The e-mail sign-in screen: lays out the state's fields and forwards taps.
Page {
    id: page
    required property var logic
    required property var screenState

    objectName: "signInView"
    background: Rectangle { color: "white" }
    LayoutMirroring.enabled: I18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: logic.onReady()

    ToolButton {
        objectName: "signInBack"
        anchors.left: parent.left
        anchors.leftMargin: 8
        y: 8
        text: LayoutMirroring.enabled ? "\u2192" : "\u2190"
        font.pixelSize: 20
        onClicked: Navigator.back()
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 72
        width: parent.width - 48
        spacing: 16

        Text {
            width: parent.width
            bottomPadding: 8
            text: I18n.revision, I18n.text("signIn")
            font.pixelSize: 26
            font.bold: true
            color: "#1B1F2A"
        }
        TextField {
            objectName: "signInEmail"
            width: parent.width
            height: 48
            leftPadding: 14
            rightPadding: 14
            font.pixelSize: 15
            background: Rectangle {
                radius: 12
                color: "#F5F6F8"
                border.width: parent.activeFocus ? 1.5 : 1
                border.color: parent.activeFocus ? "#2F6BFF" : "#DADDE3"
            }
            placeholderText: I18n.revision, I18n.text("email")
            text: page.screenState.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            onTextEdited: page.screenState.email = text
        }
        TextField {
            objectName: "signInPassword"
            width: parent.width
            height: 48
            // Room for the eye on the trailing side.
            leftPadding: LayoutMirroring.enabled ? 44 : 14
            rightPadding: LayoutMirroring.enabled ? 14 : 44
            font.pixelSize: 15
            background: Rectangle {
                radius: 12
                color: "#F5F6F8"
                border.width: parent.activeFocus ? 1.5 : 1
                border.color: parent.activeFocus ? "#2F6BFF" : "#DADDE3"
            }
            placeholderText: I18n.revision, I18n.text("password")
            text: page.screenState.password
            echoMode: page.screenState.isPwd ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onTextEdited: page.screenState.password = text
            onAccepted: page.logic.tapSignIn()

            Image {
                objectName: "signInEye"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 22; height: 22
                sourceSize: Qt.size(44, 44)
                source: page.screenState.isPwd ? "qrc:/assets/svg/eye_closed.svg" : "qrc:/assets/svg/eye_open.svg"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8
                    onClicked: page.logic.togglePasswordVisibility()
                }
            }
        }
        Button {
            objectName: "signInButton"
            width: parent.width
            height: 48
            text: I18n.revision, I18n.text("signIn")
            onClicked: page.logic.tapSignIn()
            contentItem: Text {
                text: parent.text
                color: "white"
                font.pixelSize: 16
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 12
                color: parent.down ? "#2457D6" : "#2F6BFF"
            }
        }
    }
}
