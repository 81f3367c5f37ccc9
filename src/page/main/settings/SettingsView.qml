import QtQuick
import Trevo
import "../../../components"

// The settings tab: the logo, the user block and the items.
Rectangle {
    id: settings
    required property var logic
    readonly property var settingsState: logic.state

    objectName: "settingsView"
    color: Theme.page
    LayoutMirroring.enabled: I18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: logic.onReady()

    Column {
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 20
        spacing: 20

        Image {
            anchors.left: parent.left
            height: 25
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 50
            source: Theme.svg + "home_icon_logo.svg"
        }
        UserInfoView {
            objectName: "settingsUserBlock"
            width: parent.width
            name: I18n.revision, (settings.settingsState.signedIn ? settings.settingsState.email : I18n.text("pleaseSignIn"))
            action: function() { settings.logic.tapUser() }
        }
        BaseContainer {
            width: parent.width
            SettingRow {
                objectName: "settingsDevices"
                icon: "setting_icon_device_new.svg"
                label: I18n.revision, I18n.text("devices")
                onTapped: settings.logic.toPage("/devices")
            }
            SettingRow {
                objectName: "settingsFeedback"
                icon: "setting_icon_feedback_new.svg"
                label: I18n.revision, I18n.text("feedback")
                onTapped: settings.logic.toPage("/feedback")
            }
            SettingRow {
                objectName: "settingsInvitation"
                icon: "setting_icon_invite_new.svg"
                label: I18n.revision, I18n.text("invitation")
                onTapped: settings.logic.toPage("/invitation")
            }
            SettingRow {
                objectName: "settingsAbout"
                icon: "setting_icon_about_new.svg"
                label: I18n.revision, I18n.text("about")
                rightText: I18n.revision, I18n.textArgs("version", [settings.settingsState.currentVersion])
                divider: false
                onTapped: settings.logic.openAbout()
            }
        }
    }
}
