import QtQuick
import QtQuick.Controls
import Trevo

// A form field: an optional label above a 40-high bordered box with the text
// field, a clear cross while it has text (when asked for) and an eye that
// asks the owning screen to show or hide the text.
Column {
    id: input
    property string label
    property string hint
    property bool hideText: false
    property bool showEye: false
    property bool showClear: false
    property bool showLabel: label.length > 0
    property int inputHints: Qt.ImhNone
    property alias text: field.text
    property alias field: field
    signal edited(string text)
    signal eyeTapped()
    signal accepted()

    spacing: 8

    Text {
        visible: input.showLabel
        text: input.label
        font.pixelSize: 14
        color: Theme.text
    }
    Rectangle {
        width: input.width
        height: 40
        radius: 8
        color: "white"
        border.width: 1
        border.color: field.activeFocus ? Theme.green : Theme.border

        TextField {
            id: field
            objectName: input.objectName.length > 0 ? input.objectName + "Field" : ""
            anchors.left: parent.left
            anchors.right: trailing.left
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 12
            rightPadding: 4
            background: null
            font.pixelSize: 15
            color: Theme.text
            placeholderText: input.hint
            placeholderTextColor: Theme.lightGrey
            echoMode: input.hideText ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            // Hidden text is never predicted, corrected or remembered.
            inputMethodHints: input.inputHints | (input.hideText ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase) : 0)
            onTextEdited: input.edited(text)
            onAccepted: input.accepted()
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Image {
                objectName: input.objectName.length > 0 ? input.objectName + "Clear" : ""
                visible: input.showClear && field.text.length > 0
                width: 18; height: 18
                sourceSize: Qt.size(36, 36)
                source: Theme.svg + "common_icon_clear.svg"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: { field.clear(); input.edited("") }
                }
            }
            Image {
                objectName: input.objectName.length > 0 ? input.objectName + "Eye" : ""
                visible: input.showEye
                width: 22; height: 22
                sourceSize: Qt.size(44, 44)
                source: Theme.svg + (input.hideText ? "common_icon_eye_off_line.svg" : "common_icon_eye_line.svg")
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: input.eyeTapped()
                }
            }
        }
    }
}
