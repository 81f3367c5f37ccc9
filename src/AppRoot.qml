import QtQuick
import QtQuick.Controls
import Trevo
import "components"

// The application window: a white placeholder until the start has finished,
// then one screen per open route, exactly as the navigator lists them (only
// the top one shows), with the overlays above.
ApplicationWindow {
    id: window
    visible: false
    color: "white"
    title: "Trevo"

    Loader {
        anchors.fill: parent
        active: App.ready
        sourceComponent: Item {
            objectName: "routeStack"

            Repeater {
                objectName: "routeScreens"
                model: Navigator
                delegate: Loader {
                    required property int index
                    required property string route
                    required property string view
                    required property var logic
                    required property var screenState

                    objectName: "screen:" + route
                    anchors.fill: parent
                    visible: index === Navigator.depth - 1
                    Component.onCompleted: setSource(view, { "logic": logic, "screenState": screenState })
                }
            }
            OverlayHost {
                anchors.fill: parent
            }
        }
    }
}
