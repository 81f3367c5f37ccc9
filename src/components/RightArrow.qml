import QtQuick
import Trevo

// The arrow at the end of a tappable row; it points the reading way.
Image {
    property real size: 24
    width: size; height: size
    sourceSize: Qt.size(48, 48)
    source: Theme.svg + "common_arrow_right.svg"
    mirror: I18n.rightToLeft
}
