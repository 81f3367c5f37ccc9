import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The about screen: logo (the hidden way to the log), name and version, the
// web site's pages, the proxy-mode switch on Windows, the update check.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "aboutView"
    title: I18n.revision, I18n.text("about")
    Component.onCompleted: logic.onReady()

    Column {
        x: 16; y: 16
        width: parent.width - 32
        spacing: 12

        Image {
            objectName: "aboutLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 60; width: 60
            sourceSize: Qt.size(120, 120)
            source: Theme.images + "common_logo.png"
            MouseArea {
                anchors.fill: parent
                onClicked: page.logic.tapLogo()
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.screenState.appName
            font.pixelSize: 20
            font.bold: true
            color: Theme.text
        }
        Text {
            objectName: "aboutVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.revision, I18n.textArgs("version", [page.screenState.version])
            font.pixelSize: 14
            color: Theme.grey
        }
        Item { width: 1; height: 8 }
        BaseContainer {
            width: parent.width
            SettingRow {
                objectName: "aboutPrivacy"
                label: I18n.revision, I18n.text("privacyPolicy")
                onTapped: page.logic.openPrivacyPolicy()
            }
            SettingRow {
                objectName: "aboutTerms"
                label: I18n.revision, I18n.text("termsService")
                divider: page.screenState.proxyRowShown
                onTapped: page.logic.openTermsOfService()
            }
            SettingRow {
                objectName: "aboutProxyRow"
                visible: page.screenState.proxyRowShown
                height: visible ? 60 : 0
                tappable: false
                divider: false
                label: I18n.revision, I18n.text("proxyMode")
                subtitle: I18n.revision, I18n.text(page.screenState.proxyModeFixed ? "proxyModeOnly"
                                                   : (page.screenState.isUseProxy ? "turnOffProxyMode" : "turnOnProxyMode"))
                Switch {
                    objectName: "aboutProxySwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    checked: page.screenState.isUseProxy
                    enabled: page.screenState.proxySwitchEnabled
                    onToggled: {
                        page.logic.clickProxy(checked)
                        checked = Qt.binding(() => page.screenState.isUseProxy)
                    }
                }
            }
        }
        Item { width: 1; height: 8 }
        RoundedCornersButton {
            objectName: "aboutCheckUpdate"
            width: parent.width
            text: I18n.revision, I18n.text("checkUpdate")
            action: function() { page.logic.getAppVersion() }
        }
    }
    Text {
        objectName: "aboutLegal"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        text: page.screenState.legalNotice
        font.pixelSize: 11
        color: Theme.grey
    }
}
