import QtQuick
import QtQuick.Controls
import Trevo
import "components"

// The application window: a white placeholder until the start has finished,
// then the route stack with the overlays above it.
ApplicationWindow {
    id: window
    visible: false
    color: "white"
    title: "Trevo"

    Loader {
        anchors.fill: parent
        active: App.ready
        sourceComponent: Item {
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: Navigator.viewUrl("/main")

                Connections {
                    target: Navigator
                    function onRoutePushed(route) { stack.push(Navigator.viewUrl(route)) }
                    function onRoutePopped(route) { if (stack.depth > 1) stack.pop() }
                }
            }
            OverlayHost {
                anchors.fill: parent
            }
        }
    }
}
