pragma Singleton
import QtQuick

// Colours and sizes shared by every screen. Sizes are given in the units of
// the 375-wide layout (the 750 × 1334 design at half scale) and pass through
// `s()`, which follows the window's width.
QtObject {
    property real scale: 1.0
    function s(value) { return value * scale }

    readonly property color green: "#17B26A"
    readonly property color greenDark: "#0E8F54"
    readonly property color greenLight: "#D1FADF"
    readonly property color text: "#1B1F2A"
    readonly property color grey: "#8A8F99"
    readonly property color lightGrey: "#C9CED6"
    readonly property color page: "#F5F6F8"
    readonly property color divider: "#ECEEF1"
    readonly property color red: "#F04438"
    readonly property color border: "#DADDE3"

    readonly property string svg: "qrc:/assets/svg/"
    readonly property string images: "qrc:/assets/images/"
}
