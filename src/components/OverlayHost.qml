import QtQuick
import Trevo 1.0

// Renders, above whatever lies below it, the overlay stack of Dialogs (loading
// overlay and dialogs, each over its own mask) and the toasts. Every tap and
// the Escape key are forwarded to the C++ services, which decide what closes.
// Custom dialog components are laid out at the dialog card width.
Item {
    id: host

    anchors.fill: parent

    OverlayTheme { id: theme }

    Shortcut {
        sequences: ["Esc", "Back"]
        enabled: overlays.count > 0
        onActivated: Dialogs.backPressed()
    }

    Repeater {
        id: overlays
        model: Dialogs

        Item {
            id: entry

            required property int entryId
            required property string kind
            required property string title
            required property string text
            required property string iconSource
            required property url componentUrl
            required property var componentProperties

            readonly property real cardWidth: Math.min(host.width - 48, theme.cardMaxWidth)

            width: host.width
            height: host.height

            // The mask: dims the screen under a dialog and takes every tap on it.
            Rectangle {
                anchors.fill: parent
                color: entry.kind === "loading" ? "transparent" : theme.maskColor

                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.AllButtons
                    onClicked: Dialogs.maskTapped(entry.entryId)
                    onWheel: wheel => wheel.accepted = true
                }
            }

            Loader {
                id: body
                objectName: "overlay_" + entry.kind
                anchors.centerIn: parent
                sourceComponent: {
                    switch (entry.kind) {
                    case "loading": return loadingView
                    case "info": return infoView
                    case "confirm": return confirmView
                    default: return customView
                    }
                }
                scale: 0.96
                opacity: 0
                Component.onCompleted: {
                    scale = 1
                    opacity = 1
                }
                Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
                Behavior on opacity { NumberAnimation { duration: 140 } }
            }

            Component {
                id: loadingView
                CustomLoading {
                    width: host.width
                    height: host.height
                    message: entry.text
                }
            }

            Component {
                id: infoView
                InfoDialog {
                    width: entry.cardWidth
                    entryId: entry.entryId
                    title: entry.title
                    text: entry.text
                    iconSource: entry.iconSource
                }
            }

            Component {
                id: confirmView
                ConfirmDialog {
                    width: entry.cardWidth
                    entryId: entry.entryId
                    title: entry.title
                    text: entry.text
                    componentUrl: entry.componentUrl
                    componentProperties: entry.componentProperties
                }
            }

            Component {
                id: customView
                DialogContentLoader {
                    width: entry.cardWidth
                    entryId: entry.entryId
                    componentUrl: entry.componentUrl
                    componentProperties: entry.componentProperties
                }
            }
        }
    }

    ToastView {
        anchors.fill: parent
    }
}
