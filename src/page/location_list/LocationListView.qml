import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The location list: smart mode, the favourites and all locations, and the
// apply button when applying would change something.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "locationListView"
    title: I18n.revision, I18n.text("virtualLocations")
    Component.onCompleted: logic.onReady()

    Flickable {
        anchors.fill: parent
        contentHeight: body.height + 32
        clip: true
        Column {
            id: body
            x: 16; y: 8
            width: parent.width - 32
            spacing: 12

            BaseContainer {
                width: parent.width
                Item {
                    objectName: "smartRow"
                    width: parent.width
                    height: 60
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.logic.selectSmart()
                    }
                    Image {
                        id: smartIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        height: 30; width: 30
                        sourceSize: Qt.size(60, 60)
                        source: Theme.svg + "home_icon_smart.svg"
                    }
                    Text {
                        anchors.left: smartIcon.right
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.revision, I18n.text("smartMode")
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Image {
                        objectName: "smartMark"
                        anchors.right: smartHeart.left
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 22
                        sourceSize: Qt.size(44, 44)
                        source: Theme.svg + (page.screenState.isSmartSelected ? "icon_check_selected.svg" : "icon_check_unselected.svg")
                    }
                    Image {
                        id: smartHeart
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22; height: 22
                        sourceSize: Qt.size(44, 44)
                        source: Theme.svg + "icon_heart_grey.svg"
                    }
                }
            }
            LocationPanel {
                objectName: "favoritePanel"
                width: parent.width
                title: I18n.revision, I18n.text("myFavorite")
                expanded: page.screenState.isFavoriteExpanded
                locations: page.screenState.favoriteRows
                selectedKey: page.screenState.selectedFavoriteKey
                onToggled: page.logic.togglePanel(0, expanded)
                onRowTapped: (key) => page.logic.selectInFavoriteLocationByKey(key)
                onHeartTapped: (key) => page.logic.clickFavorite(key)
            }
            LocationPanel {
                objectName: "allPanel"
                width: parent.width
                title: I18n.revision, I18n.text("allLocations")
                expanded: page.screenState.isAllExpanded
                locations: page.screenState.allLocationRows
                selectedKey: page.screenState.selectedLocationKey
                bottomSpace: 80
                onToggled: page.logic.togglePanel(1, expanded)
                onRowTapped: (key) => page.logic.selectInAllLocationByKey(key)
                onHeartTapped: (key) => page.logic.clickFavorite(key)
            }
        }
    }

    RoundedCornersButton {
        objectName: "applyButton"
        visible: page.logic.showApply
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: parent.width - 48
        text: I18n.revision, I18n.text("apply")
        action: function() { page.logic.apply() }
    }
}
