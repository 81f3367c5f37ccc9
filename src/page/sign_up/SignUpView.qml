import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// Sign-up: e-mail with the send-code button (and its countdown), the mailed
// code, the password twice; the agreement line stays at the foot.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "signUpView"
    title: I18n.revision, I18n.text("signUp")
    Component.onDestruction: logic.onClose()

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: agree.top
        contentHeight: form.height + 24
        clip: true

        Column {
            id: form
            x: 24; y: 12
            width: parent.width - 48
            spacing: 16

            Row {
                width: parent.width
                spacing: 8
                InputWidget {
                    objectName: "signUpEmail"
                    width: parent.width - sendCode.width - 8
                    anchors.bottom: parent.bottom
                    hint: I18n.revision, I18n.text("yourEmailAddress")
                    showClear: true
                    inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: page.screenState.email
                    onEdited: (value) => page.screenState.email = value
                }
                RoundedCornersButton {
                    id: sendCode
                    objectName: "signUpSendCode"
                    height: 40
                    width: 128
                    radius: 8
                    fontSize: 13
                    text: I18n.revision, page.screenState.sendButtonText
                    action: page.screenState.sendButtonEnable ? function() { page.logic.tapSendCode() } : null
                }
            }
            InputWidget {
                objectName: "signUpCode"
                width: parent.width
                label: I18n.revision, I18n.text("verifyCode")
                hint: I18n.revision, I18n.text("verifyCodeHint")
                inputHints: Qt.ImhDigitsOnly
                text: page.screenState.verifyCode
                onEdited: (value) => page.screenState.verifyCode = value
            }
            InputWidget {
                objectName: "signUpPassword"
                width: parent.width
                label: I18n.revision, I18n.text("password")
                hint: I18n.revision, I18n.text("passwordHint")
                hideText: true
                text: page.screenState.password
                onEdited: (value) => page.screenState.password = value
            }
            InputWidget {
                objectName: "signUpConfirm"
                width: parent.width
                label: I18n.revision, I18n.text("confirmPassword")
                hint: I18n.revision, I18n.text("passwordHint")
                hideText: true
                text: page.screenState.passwordConfirm
                onEdited: (value) => page.screenState.passwordConfirm = value
            }
            RoundedCornersButton {
                objectName: "signUpButton"
                width: parent.width
                text: I18n.revision, I18n.text("signUp")
                action: function() { page.logic.tapSignUp() }
            }
            Text {
                objectName: "signUpHaveAccount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.revision, I18n.text("haveAccount")
                font.pixelSize: 14
                font.underline: true
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    onClicked: Navigator.back()
                }
            }
        }
    }
    AgreePrivacyWidget {
        id: agree
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
    }
}
