import QtQuick

// The navigator's action bar: navigation content on the left, the title, action content on
// the right. The navigator puts the active screen's items into the two areas.
Rectangle {
    id: bar
    property string title
    property alias navigationArea: navigationArea
    property alias actionArea: actionArea

    height: 48
    color: "#2b3a4a"

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "#121a22"
    }
    Item {
        id: navigationArea
        anchors { left: parent.left; leftMargin: 4; top: parent.top; bottom: parent.bottom }
        width: childrenRect.width // qmllint disable type
    }
    Item {
        id: actionArea
        anchors { right: parent.right; rightMargin: 4; top: parent.top; bottom: parent.bottom }
        width: childrenRect.width // qmllint disable type
    }
    Text {
        anchors {
            left: navigationArea.right; right: actionArea.left
            leftMargin: 8; rightMargin: 8; verticalCenter: parent.verticalCenter
        }
        text: bar.title
        textFormat: Text.PlainText // titles can come from a web page
        color: "white"
        font.pixelSize: 20
        font.bold: true
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
