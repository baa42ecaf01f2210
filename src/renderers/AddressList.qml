import QtQuick
import Talvo

// The list of both address screens: one row per text, in the order given; a tap starts nothing.
ListView {
    id: list
    property var rows: []
    clip: true
    currentIndex: -1
    keyNavigationEnabled: false
    model: rows
    delegate: Rectangle {
        id: rowItem
        required property string modelData
        width: ListView.view.width
        height: renderer.implicitHeight
        color: "white"
        AddressLabelRenderer {
            id: renderer
            width: parent.width
            text: rowItem.modelData
            font.pixelSize: 16
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: "#d0d7de"
        }
    }
}
