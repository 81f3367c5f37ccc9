import QtQuick
import Trevo
import "../../components"

// The account screen: the address, the password and deletion rows, logout.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "accountView"
    title: I18n.revision, I18n.text("myAccount")

    Column {
        x: 16; y: 8
        width: parent.width - 32
        spacing: 20

        BaseContainer {
            width: parent.width
            SettingRow {
                objectName: "accountEmailRow"
                label: I18n.revision, I18n.text("account")
                tappable: false
                Text {
                    objectName: "accountEmail"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, page.width * 0.5)
                    text: page.screenState.email
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.grey
                    LayoutMirroring.enabled: false
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20; height: 20
                    sourceSize: Qt.size(40, 40)
                    source: Theme.svg + "icon_person.svg"
                }
            }
            SettingRow {
                objectName: "accountChangePassword"
                visible: page.screenState.hasPassword === true
                height: visible ? 48 : 0
                label: I18n.revision, I18n.text("changePassword")
                onTapped: page.logic.openChangePassword()
            }
            SettingRow {
                objectName: "accountSetPassword"
                visible: page.screenState.hasPassword === false
                height: visible ? 48 : 0
                label: I18n.revision, I18n.text("setPassword")
                onTapped: page.logic.openSetPassword()
            }
            SettingRow {
                objectName: "accountDelete"
                label: I18n.revision, I18n.text("deleteAccount")
                divider: false
                onTapped: page.logic.openDeleteAccount()
            }
        }
        RoundedCornersButton {
            objectName: "accountLogout"
            width: parent.width
            text: I18n.revision, I18n.text("logout")
            fillColor: "white"
            textColor: Theme.red
            action: function() { page.logic.tapLogout() }
        }
    }
}
