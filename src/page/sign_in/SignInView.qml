import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The e-mail sign-in screen: lays out the state's fields and forwards taps.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "signInView"
    title: I18n.revision, I18n.text("signIn")
    Component.onCompleted: logic.onReady()

    Flickable {
        anchors.fill: parent
        contentHeight: form.height + 40
        clip: true

        Column {
            id: form
            x: 24; y: 12
            width: parent.width - 48
            spacing: 18

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64; height: 64
                sourceSize: Qt.size(128, 128)
                source: Theme.images + "common_logo.png"
            }
            InputWidget {
                objectName: "signInEmail"
                width: parent.width
                label: I18n.revision, I18n.text("email")
                showClear: true
                inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: page.screenState.email
                onEdited: (value) => page.screenState.email = value
            }
            InputWidget {
                objectName: "signInPassword"
                width: parent.width
                label: I18n.revision, I18n.text("password")
                hideText: page.screenState.isPwd
                showEye: true
                text: page.screenState.password
                onEdited: (value) => page.screenState.password = value
                onEyeTapped: page.logic.togglePasswordVisibility()
                onAccepted: page.logic.tapSignIn()
            }
            Text {
                objectName: "signInForgot"
                text: I18n.revision, I18n.text("forgotPassword") + "?"
                font.pixelSize: 14
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    onClicked: Navigator.open("/forgetPassword")
                }
            }
            RoundedCornersButton {
                objectName: "signInButton"
                width: parent.width
                text: I18n.revision, I18n.text("signIn")
                action: function() { page.logic.tapSignIn() }
            }
            Text {
                objectName: "signInNoAccount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.revision, I18n.text("noAccount")
                font.pixelSize: 14
                font.underline: true
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    onClicked: Navigator.open("/signUp")
                }
            }
            Item { width: 1; height: 24 }
            AgreePrivacyWidget {}
        }
    }
}
