import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"
import "home"
import "settings"

// The main screen: the selected tab's content above the two-tile tab bar.
// Each tab's content is made the first time it is shown and then kept.
Page {
    id: page
    required property var logic
    required property var screenState

    objectName: "mainView"
    background: Rectangle { color: Theme.page }
    Component.onCompleted: logic.onReady()

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: tabBar.top

        Loader {
            id: homeTab
            objectName: "homeTab"
            anchors.fill: parent
            visible: page.screenState.currentIndex === 0
            // Made when first shown, then kept.
            active: false
            onVisibleChanged: if (visible) active = true
            Component.onCompleted: if (visible) active = true
            sourceComponent: Component { HomeView { logic: page.logic.home } }
        }
        Loader {
            id: settingsTab
            objectName: "settingsTab"
            anchors.fill: parent
            visible: page.screenState.currentIndex === 1
            // Made when first shown, then kept.
            active: false
            onVisibleChanged: if (visible) active = true
            Component.onCompleted: if (visible) active = true
            sourceComponent: Component { SettingsView { logic: page.logic.settings } }
        }
    }

    Rectangle {
        id: tabBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64
        color: "white"
        LayoutMirroring.enabled: I18n.rightToLeft
        LayoutMirroring.childrenInherit: true

        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        Row {
            anchors.fill: parent
            Repeater {
                model: [
                    { "name": "tabHome", "label": "home", "icon": "tab_home" },
                    { "name": "tabSettings", "label": "settings", "icon": "tab_settings" }
                ]
                delegate: Item {
                    required property var modelData
                    required property int index
                    readonly property bool selected: page.screenState.currentIndex === index
                    objectName: modelData.name
                    width: tabBar.width / 2
                    height: tabBar.height
                    Accessible.name: "Tab " + (index + 1) + " of 2"
                    Accessible.role: Accessible.PageTab
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 24; height: 24
                            sourceSize: Qt.size(48, 48)
                            source: Theme.svg + modelData.icon + (selected ? "_active.svg" : ".svg")
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: I18n.revision, I18n.text(modelData.label)
                            font.pixelSize: 12
                            color: selected ? Theme.green : Theme.grey
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: page.logic.onBottomBarClick(index)
                    }
                }
            }
        }
    }
}
