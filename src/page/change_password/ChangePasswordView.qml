import QtQuick
import Trevo
import "../../components"

// Change password: the current one, the new one twice.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "changePasswordView"
    title: I18n.revision, I18n.text("changePassword")

    Column {
        x: 24; y: 16
        width: parent.width - 48
        spacing: 16

        InputWidget {
            objectName: "changePasswordOld"
            width: parent.width
            label: I18n.revision, I18n.text("oldPassword")
            hideText: true
            text: page.screenState.oldPassword
            onEdited: (value) => page.screenState.oldPassword = value
        }
        Text {
            objectName: "changePasswordForgot"
            text: I18n.revision, I18n.text("forgotPassword") + "?"
            font.pixelSize: 14
            color: Theme.green
            MouseArea {
                anchors.fill: parent
                onClicked: Navigator.open("/forgetPassword")
            }
        }
        InputWidget {
            objectName: "changePasswordNew"
            width: parent.width
            label: I18n.revision, I18n.text("newPassword")
            hideText: true
            text: page.screenState.newPassword
            onEdited: (value) => page.screenState.newPassword = value
        }
        InputWidget {
            objectName: "changePasswordConfirm"
            width: parent.width
            label: I18n.revision, I18n.text("confirmPassword")
            hideText: true
            text: page.screenState.confirmPassword
            onEdited: (value) => page.screenState.confirmPassword = value
        }
        Item { width: 1; height: 8 }
        RoundedCornersButton {
            objectName: "changePasswordButton"
            width: parent.width
            text: I18n.revision, I18n.text("confirm")
            action: function() { page.logic.tapConfirm() }
        }
    }
}
