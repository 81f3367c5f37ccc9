import QtQuick

// Twelve dots on a circle; each fades out after its turn, so a bright dot
// runs round once per `duration`.
Item {
    id: spinner

    property int size: 50
    property color color: "#FFFFFF"
    property int duration: 1200
    property real phase

    implicitWidth: size
    implicitHeight: size

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: spinner.duration
        loops: Animation.Infinite
        running: spinner.visible
    }

    Repeater {
        model: 12

        Item {
            required property int index

            width: spinner.size
            height: spinner.size
            rotation: index * 30

            Rectangle {
                x: (parent.width - width) / 2
                y: 0
                width: spinner.size * 0.15
                height: width
                radius: width / 2
                color: spinner.color
                opacity: {
                    const age = (spinner.phase - parent.index / 12 + 1) % 1
                    return Math.max(0.12, 1 - age)
                }
            }
        }
    }
}
