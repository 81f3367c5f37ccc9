import QtQuick

// A tap area around its children. While `busy` (the tapped action still
// running) further taps are ignored.
MouseArea {
    property bool busy: false
    signal tapped()
    enabled: !busy
    onClicked: tapped()
}
