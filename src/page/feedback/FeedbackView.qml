import QtQuick
import QtQuick.Controls
import Trevo
import "../../components"

// Feedback: the problem, the reply address, submit; the support address at
// the foot copies itself when tapped.
MyScaffold {
    id: page
    required property var logic
    required property var screenState

    objectName: "feedbackView"
    title: I18n.revision, I18n.text("feedback")
    Component.onCompleted: logic.onReady()

    Column {
        x: 16; y: 8
        width: parent.width - 32
        spacing: 12

        Rectangle {
            width: parent.width
            height: 180
            radius: 12
            color: "white"
            border.width: 1
            border.color: content.activeFocus ? Theme.green : Theme.border
            ScrollView {
                anchors.fill: parent
                anchors.margins: 4
                TextArea {
                    id: content
                    objectName: "feedbackContent"
                    wrapMode: TextEdit.Wrap
                    background: null
                    font.pixelSize: 15
                    color: Theme.text
                    placeholderText: I18n.revision, I18n.text("feedBackContentHint")
                    placeholderTextColor: Theme.lightGrey
                    text: page.screenState.content
                    onTextChanged: if (text !== page.screenState.content) page.screenState.content = text
                }
            }
        }
        InputWidget {
            objectName: "feedbackEmail"
            width: parent.width
            label: I18n.revision, I18n.text("email")
            hint: I18n.revision, I18n.text("feedBackEmailHint")
            showClear: true
            inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: page.screenState.email
            onEdited: (value) => page.screenState.email = value
        }
        Item { width: 1; height: 8 }
        RoundedCornersButton {
            objectName: "feedbackSubmit"
            width: parent.width
            text: I18n.revision, I18n.text("submit")
            action: function() { page.logic.submitTapped() }
        }
    }
    Text {
        objectName: "feedbackEmailUs"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: I18n.revision, page.logic.emailUsText()
        font.pixelSize: 13
        color: Theme.grey
        MouseArea {
            anchors.fill: parent
            onClicked: page.logic.copyEmail()
        }
    }
}
