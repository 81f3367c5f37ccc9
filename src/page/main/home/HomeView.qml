import QtQuick
import Trevo
import "../../../components"

// The home tab: the logo, the connect-mode line, the large button with the
// state text, and the link to the e-mail sign-in while a browser sign-in is
// pending. Shows state and forwards taps to the home controller.
Rectangle {
    id: home
    required property var logic
    readonly property var homeState: logic.state

    objectName: "homeView"
    color: Theme.page
    LayoutMirroring.enabled: I18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: logic.onReady()

    Image {
        objectName: "homeLogo"
        anchors.left: parent.left
        anchors.leftMargin: 20
        y: 20
        height: 25
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 50
        source: Theme.svg + "home_icon_logo.svg"
    }

    MouseArea {
        objectName: "homeModeLine"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 70
        width: modeRow.width + 24
        height: 40
        onClicked: home.logic.clickLocation()

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: "white"
        }
        Row {
            id: modeRow
            anchors.centerIn: parent
            spacing: 8
            readonly property bool byLocation: home.homeState.connectType === "location"
            LocationIcon {
                visible: modeRow.byLocation
                anchors.verticalCenter: parent.verticalCenter
                location: home.homeState.location
                size: 20
            }
            Image {
                visible: !modeRow.byLocation
                anchors.verticalCenter: parent.verticalCenter
                width: 16; height: 16
                sourceSize: Qt.size(32, 32)
                source: Theme.svg + "home_icon_smart.svg"
            }
            Text {
                objectName: "homeModeText"
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.revision, (modeRow.byLocation
                      ? (home.homeState.location.country || "Unknown")
                      : I18n.text("smartMode"))
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
            }
            RightArrow {
                anchors.verticalCenter: parent.verticalCenter
                size: 18
            }
        }
    }

    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 120
        anchors.bottom: parent.bottom

        Column {
            anchors.centerIn: parent
            scale: 0.8
            spacing: 28

            ConnectButton {
                objectName: "homeConnectButton"
                anchors.horizontalCenter: parent.horizontalCenter
                connectState: home.homeState.connectState
                MouseArea {
                    anchors.fill: parent
                    onClicked: home.logic.clickConnect()
                }
            }
            Text {
                objectName: "homeStateText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: home.homeState.stateText
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: home.homeState.connectState === "connected" ? Theme.text : Theme.grey
            }
            Text {
                objectName: "homeSignBlockedLink"
                anchors.horizontalCenter: parent.horizontalCenter
                // Keeps its place while hidden, so nothing jumps.
                opacity: home.homeState.showSignBlocked ? 1 : 0
                text: I18n.revision, I18n.text("signBlocked")
                font.pixelSize: 15
                font.underline: true
                color: Theme.green
                MouseArea {
                    anchors.fill: parent
                    enabled: home.homeState.showSignBlocked
                    onClicked: home.logic.openSignIn()
                }
            }
        }
    }
}
