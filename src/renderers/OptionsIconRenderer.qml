import QtQuick

// One row of a map option list: the item's icon and label in white, the background filled
// with the highlight colour while the item is on. Its user binds the three to an option item.
Rectangle {
    id: row

    property string label
    property url icon
    property bool on
    signal clicked()

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: content.implicitWidth + 16
    implicitHeight: 48
    color: row.on ? "#ff3f00" : "transparent"

    Row {
        id: content
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: row.icon
            sourceSize: Qt.size(32, 32) // qmllint disable type
            width: 32
            height: 32
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: "white"
            font.pixelSize: 18
        }
    }
    TapHandler {
        onTapped: row.clicked()
    }
}
