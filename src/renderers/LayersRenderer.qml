import QtQuick
import QtQuick.Controls.Basic

// One row of the layers screen: the layer's name, 10 below it the visibility switch with the
// opacity slider (0 to 100) filling the rest of the width, and the details icon at the top
// right. No hover highlight.
Rectangle {
    id: row

    property var mapLayer
    property string detailsIcon
    signal visibilityToggled(bool on)
    signal opacityMoved(real value)
    signal detailsClicked()

    implicitWidth: 320
    implicitHeight: 16 + name.height + 10 + controls.height
    color: "white"

    Text {
        id: name
        anchors { left: parent.left; right: details.left; top: parent.top; margins: 8 }
        font.pixelSize: 16
        font.bold: true
        color: "#1d2630"
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: row.mapLayer ? row.mapLayer.name : ""
    }
    Image {
        id: details
        objectName: "detailsButton"
        anchors { right: parent.right; top: parent.top; margins: 6 }
        width: 32
        height: 32
        source: row.detailsIcon
        MouseArea {
            anchors.fill: parent
            onClicked: row.detailsClicked()
        }
    }
    Row {
        id: controls
        anchors { left: parent.left; right: parent.right; top: name.bottom; topMargin: 10; leftMargin: 8; rightMargin: 8 }
        spacing: 8
        Switch {
            id: visibility
            objectName: "visibilitySwitch"
            hoverEnabled: false
            checked: row.mapLayer ? row.mapLayer.visible : false
            onToggled: row.visibilityToggled(visibility.checked)
        }
        Slider {
            id: slider
            objectName: "opacitySlider"
            width: controls.width - visibility.width - controls.spacing
            anchors.verticalCenter: visibility.verticalCenter
            hoverEnabled: false
            from: 0
            to: 100
            stepSize: 1
            snapMode: Slider.SnapAlways
            value: row.mapLayer ? Math.round(row.mapLayer.opacity * 100) : 0
            onMoved: row.opacityMoved(slider.value)
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "#d0d7de"
    }
}
