import QtQuick
import Trevo
import "../../components"

// Delete account: what it means, the agreement tick with the cancellation
// notice, and the button in a warning colour.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "deleteAccountView"
    title: I18n.revision, I18n.text("deleteAccount")

    Flickable {
        anchors.fill: parent
        contentHeight: body.height + 32
        clip: true
        Column {
            id: body
            x: 24; y: 16
            width: parent.width - 48
            spacing: 14

            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: I18n.revision, I18n.text("deleteYourAccount")
                font.pixelSize: 20
                font.bold: true
                color: Theme.text
            }
            Repeater {
                model: ["deleteYourAccount1", "deletingYourAccountMeans", "deleteAccountTips1", "deleteAccountTips2"]
                delegate: Text {
                    required property string modelData
                    width: body.width
                    wrapMode: Text.WordWrap
                    text: I18n.revision, I18n.text(modelData)
                    font.pixelSize: 14
                    lineHeight: 1.2
                    color: Theme.text
                }
            }
            Row {
                width: parent.width
                spacing: 8
                Image {
                    objectName: "deleteAccountAgree"
                    width: 22; height: 22
                    sourceSize: Qt.size(44, 44)
                    source: Theme.svg + (page.screenState.isAgree ? "icon_check_selected.svg" : "icon_check_unselected.svg")
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        onClicked: page.logic.toggleAgree()
                    }
                }
                Text {
                    width: parent.width - 30
                    wrapMode: Text.WordWrap
                    textFormat: Text.StyledText
                    font.pixelSize: 13
                    color: Theme.grey
                    linkColor: Theme.green
                    text: I18n.revision, I18n.text("readAgreeDelete") + "<a href=\"trevo-app-account-cancellation-policy\">"
                          + I18n.text("accountCancellationNotice") + "</a>"
                    onLinkActivated: (link) => Tools.openWebsitePage(link)
                }
            }
            Item { width: 1; height: 8 }
            RoundedCornersButton {
                objectName: "deleteAccountButton"
                width: parent.width
                fillColor: Theme.red
                text: I18n.revision, I18n.text("deleteAccount")
                action: function() { page.logic.tapDelete() }
            }
        }
    }
}
