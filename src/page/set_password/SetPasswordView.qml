import QtQuick
import Trevo
import "../../components"

// Set password: for an account that has none yet.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "setPasswordView"
    title: I18n.revision, I18n.text("setPassword")

    Column {
        x: 24; y: 16
        width: parent.width - 48
        spacing: 16

        InputWidget {
            objectName: "setPasswordNew"
            width: parent.width
            label: I18n.revision, I18n.text("newPassword")
            hint: I18n.revision, I18n.text("passwordHint")
            hideText: true
            text: page.screenState.newPassword
            onEdited: (value) => page.screenState.newPassword = value
        }
        InputWidget {
            objectName: "setPasswordConfirm"
            width: parent.width
            label: I18n.revision, I18n.text("confirmPassword")
            hint: I18n.revision, I18n.text("passwordHint")
            hideText: true
            text: page.screenState.confirmPassword
            onEdited: (value) => page.screenState.confirmPassword = value
        }
        Item { width: 1; height: 8 }
        RoundedCornersButton {
            objectName: "setPasswordButton"
            width: parent.width
            text: I18n.revision, I18n.text("confirm")
            action: function() { page.logic.tapConfirm() }
        }
    }
}
