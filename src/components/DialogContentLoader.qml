import QtQuick
import Trevo 1.0

// Loads a dialog content component with its properties. The component may
// declare `signal actionPressed(string action)` (close the dialog, then run
// the action) and `signal actionTriggered(string action)` (run it and keep
// the dialog); both are forwarded to Dialogs with this entry's id.
Loader {
    id: loader

    property int entryId: 0
    property url componentUrl: ""
    property var componentProperties: ({})
    property bool ready: false

    function reload() {
        if (componentUrl.toString() === "")
            source = ""
        else
            setSource(componentUrl, componentProperties)
    }

    onComponentUrlChanged: if (ready) reload()
    Component.onCompleted: {
        ready = true
        reload()
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onActionPressed(action) { Dialogs.press(loader.entryId, action) }
        function onActionTriggered(action) { Dialogs.trigger(loader.entryId, action) }
    }
}
