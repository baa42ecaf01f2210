import QtQuick
import QtQuick.Controls.Basic
import Talvo

// One photo: the picture fills the row without any inner margin, whole and with its
// proportions, the free space on two sides left empty. While the picture loads the frame
// shows a busy indicator; a picture that failed leaves the frame empty.
Item { // qmllint disable alias
    id: row

    property string icon
    property string label
    property string message
    property string status // "loading", "ready", "failed"; empty for the placeholder
    property alias picture: frame.image

    Rectangle {
        anchors.fill: parent
        visible: row.status !== ""
        color: "#dde3e9"
        border.color: "#c2cbd4"
    }
    PhotoViewPicture {
        id: frame
        anchors.fill: parent
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: row.status === "loading"
        running: visible
    }
    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.message
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
}
