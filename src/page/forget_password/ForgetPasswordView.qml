import QtQuick
import Trevo
import "../../components"

// Forgotten password in three steps; only the current step's fields show.
// Every edit runs the check again, so the button and the red message follow.
MyScaffold {
    id: page
    required property var logic
    required property var screenState
    readonly property string step: screenState.curState

    objectName: "forgetPasswordView"
    title: I18n.revision, I18n.text("forgotPassword")
    Component.onCompleted: logic.onReady()

    Flickable {
        anchors.fill: parent
        contentHeight: form.height + 32
        clip: true
        Column {
            id: form
            x: 24; y: 16
            width: parent.width - 48
            spacing: 16

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 96; height: 96
                sourceSize: Qt.size(192, 192)
                source: Theme.svg + "common_logo.svg"
            }
            Text {
                objectName: "forgetPasswordTip"
                width: parent.width
                wrapMode: Text.WordWrap
                text: I18n.revision, page.screenState.tip
                font.pixelSize: 15
                color: Theme.text
            }
            InputWidget {
                objectName: "forgetPasswordEmail"
                visible: page.step === "input_email"
                width: parent.width
                label: I18n.revision, I18n.text("email")
                showClear: true
                inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: page.screenState.email
                onEdited: (value) => page.screenState.email = value
            }
            InputWidget {
                objectName: "forgetPasswordCode"
                visible: page.step === "input_code"
                width: parent.width
                label: I18n.revision, I18n.text("verifyCode")
                hint: I18n.revision, I18n.text("verifyCodeHint")
                inputHints: Qt.ImhDigitsOnly
                text: page.screenState.code
                onEdited: (value) => page.screenState.code = value
            }
            InputWidget {
                objectName: "forgetPasswordNew"
                visible: page.step === "input_password"
                width: parent.width
                label: I18n.revision, I18n.text("newPassword")
                hint: I18n.revision, I18n.text("passwordHint")
                hideText: page.screenState.newPwdIsPwd
                showEye: true
                text: page.screenState.newPwd
                onEdited: (value) => page.screenState.newPwd = value
                onEyeTapped: page.logic.toggleNewPwdVisibility()
            }
            InputWidget {
                objectName: "forgetPasswordConfirm"
                visible: page.step === "input_password"
                width: parent.width
                label: I18n.revision, I18n.text("confirmPassword")
                hint: I18n.revision, I18n.text("passwordHint")
                hideText: page.screenState.confirmPwdIsPwd
                showEye: true
                text: page.screenState.confirmPwd
                onEdited: (value) => page.screenState.confirmPwd = value
                onEyeTapped: page.logic.toggleConfirmPwdVisibility()
            }
            Text {
                objectName: "forgetPasswordError"
                visible: page.step === "input_password" && text.length > 0
                width: parent.width
                wrapMode: Text.WordWrap
                text: page.screenState.errorMsg
                font.pixelSize: 13
                color: Theme.red
            }
            RoundedCornersButton {
                objectName: "forgetPasswordButton"
                width: parent.width
                text: page.screenState.btnStr
                action: page.screenState.confirmBtnEnable ? function() { page.logic.tapMainButton() } : null
            }
            Text {
                objectName: "forgetPasswordSendAgain"
                visible: page.step === "input_code"
                anchors.horizontalCenter: parent.horizontalCenter
                text: I18n.revision, I18n.text("sendAgain2")
                font.pixelSize: 14
                font.underline: true
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.logic.tapSendAgain()
                }
            }
        }
    }
}
