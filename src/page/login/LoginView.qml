import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// The service's sign-in page inside the client, where the platform has a web
// view of its own; desktops sign in through the system browser instead, so
// here the screen only waits with the loading spinner until the flow ends.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "loginView"
    title: I18n.revision, I18n.text("signIn")
    Component.onCompleted: logic.onReady()

    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
