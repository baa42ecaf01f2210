import QtQuick
import QtQuick.Controls.Basic

// One row of the layer-details screen: the sub-layer's name, and 10 below it its switch.
Rectangle {
    id: row

    property string name
    property bool on
    signal switchToggled(bool checked)

    implicitWidth: 320
    implicitHeight: 16 + label.height + 10 + toggle.height
    color: "white"

    Text {
        id: label
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 8 }
        font.pixelSize: 16
        color: "#1d2630"
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: row.name
    }
    Switch {
        id: toggle
        objectName: "sublayerSwitch"
        anchors { left: parent.left; top: label.bottom; topMargin: 10; leftMargin: 8 }
        hoverEnabled: false
        checked: row.on
        onToggled: row.switchToggled(toggle.checked)
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "#d0d7de"
    }
}
