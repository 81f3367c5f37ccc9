import QtQuick

// The white rounded card every dialog sits on. Children are laid out in a
// column inside the padding; taps on the card never reach the mask below.
Rectangle {
    id: card

    default property alias content: column.data
    property alias spacing: column.spacing

    OverlayTheme { id: theme }

    implicitHeight: column.implicitHeight + 2 * theme.cardPadding
    radius: theme.cardRadius
    color: theme.cardColor

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: theme.cardPadding
        spacing: 16
    }
}
