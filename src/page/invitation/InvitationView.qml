import QtQuick
import Trevo
import "../../components"

// Invitation: the reward banner, the rewards earned, the rules link, and the
// personal link with its copy button.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "invitationView"
    title: I18n.revision, I18n.text("invite")
    Component.onCompleted: logic.onReady()

    Flickable {
        anchors.fill: parent
        contentHeight: body.height + 32
        clip: true
        Column {
            id: body
            x: 16; y: 8
            width: parent.width - 32
            spacing: 14

            Item {
                width: parent.width
                height: 60
                Image {
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    source: Theme.images + "invite_info_bg.png"
                    layer.enabled: false
                }
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2605"
                        font.pixelSize: 16
                        color: "white"
                    }
                    Text {
                        objectName: "invitationBanner"
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.revision, I18n.textArgs("inviteReward", [page.screenState.rewardPerInvite])
                        font.pixelSize: 15
                        font.bold: true
                        color: "white"
                    }
                }
            }
            BaseContainer {
                width: parent.width
                Column {
                    width: parent.width
                    padding: 16
                    spacing: 10
                    Text {
                        text: I18n.revision, I18n.text("myRewards")
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.text
                    }
                    Text {
                        objectName: "invitationValid"
                        text: I18n.revision, I18n.text("validInvitation") + ": " + page.screenState.inviteSuccessNum
                        font.pixelSize: 14
                        color: Theme.text
                    }
                    Text {
                        objectName: "invitationRewards"
                        text: I18n.revision, I18n.text("invitationRewards") + ": "
                              + I18n.textArgs("rewardDaysOfVip", [String(page.screenState.rewardDays)])
                        font.pixelSize: 14
                        color: Theme.text
                    }
                }
            }
            Text {
                objectName: "invitationRules"
                anchors.right: parent.right
                text: I18n.revision, I18n.text("invitationInstructions")
                font.pixelSize: 14
                font.underline: true
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.logic.openRules()
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: I18n.revision, I18n.text("inviteLinkInfo")
                font.pixelSize: 13
                color: Theme.grey
            }
            BaseContainer {
                width: parent.width
                Column {
                    width: parent.width
                    padding: 16
                    spacing: 14
                    Text {
                        objectName: "invitationUrl"
                        width: parent.width - 32
                        wrapMode: Text.WrapAnywhere
                        text: page.screenState.inviteUrl
                        font.pixelSize: 14
                        color: Theme.text
                        LayoutMirroring.enabled: false
                    }
                    RoundedCornersButton {
                        objectName: "invitationCopy"
                        width: parent.width - 32
                        text: I18n.revision, I18n.text("copyUrl")
                        action: function() { page.logic.copyUrl() }
                    }
                }
            }
        }
    }
}
