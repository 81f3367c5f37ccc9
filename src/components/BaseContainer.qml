import QtQuick
import Trevo

// The white rounded block that holds a list of rows.
Rectangle {
    default property alias rows: column.data
    color: "white"
    radius: 12
    implicitHeight: column.implicitHeight
    height: implicitHeight
    clip: true

    Column {
        id: column
        width: parent.width
    }
}
