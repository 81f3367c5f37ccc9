import QtQuick
import Trevo

// A screen: the light-grey page with its title bar on top and the content
// below it. The content does not shrink for an on-screen keyboard.
Rectangle {
    id: scaffold
    property alias title: appbar.title
    property alias backAction: appbar.backAction
    property alias showBack: appbar.showBack
    // Controls at the trailing end of the title bar.
    property alias actions: appbar.actions
    default property alias content: body.data

    color: Theme.page
    LayoutMirroring.enabled: I18n.rightToLeft
    LayoutMirroring.childrenInherit: true

    MyAppbar {
        id: appbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: appbar.bottom
        anchors.bottom: parent.bottom
    }
}
