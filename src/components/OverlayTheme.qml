import QtQuick

// Colours and sizes shared by the dialog, loading and toast views
// (instantiate it as `OverlayTheme { id: theme }`).
QtObject {
    readonly property color primary: "#2F6BFF"
    readonly property color primaryPressed: "#2457D6"
    readonly property color cardColor: "#FFFFFF"
    readonly property color titleColor: "#1A1D26"
    readonly property color textColor: "#4A5060"
    readonly property color maskColor: "#66101420"
    readonly property color darkBox: "#E61F2329"
    readonly property color disabledColor: "#C4C8D0"
    readonly property int cardRadius: 16
    readonly property int cardPadding: 24
    readonly property int cardMaxWidth: 340
    readonly property int buttonHeight: 44
}
