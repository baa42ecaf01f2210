import QtQuick
import Talvo.Platform

// A button made of pictures: the back picture stretched behind everything, the face picture
// over it (the same up and down), a white label with a shadow copy 1 below it.
Item {
    id: button
    property string text
    property string icon // picture name, optional
    property string backPicture: "button_back"
    property string facePicture: "button_face"
    property real shadowOffset: 1
    property real pictureOpacity: 1
    readonly property bool down: mouse.pressed
    signal clicked()

    readonly property real paddingSide: 10
    readonly property real gap: 5

    implicitWidth: Math.max(127, row.implicitWidth + 2 * paddingSide)
    implicitHeight: 43
    width: implicitWidth
    height: implicitHeight
    opacity: enabled ? 1 : 0.5

    BorderImage {
        anchors.fill: parent
        source: Units.skinPicture(button.backPicture)
        border { left: 12; right: 12; top: 12; bottom: 12 }
        opacity: button.pictureOpacity
    }
    BorderImage {
        anchors.fill: parent
        source: Units.skinPicture(button.facePicture)
        border { left: 12; right: 12; top: 12; bottom: 12 }
        opacity: button.pictureOpacity
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: button.icon !== "" && button.text !== "" ? button.gap : 0
        Image {
            visible: button.icon !== ""
            source: button.icon !== "" ? Units.picture(button.icon) : ""
            sourceSize: Qt.size(32, 32) // qmllint disable type
            width: visible ? 32 : 0
            height: 32
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            visible: button.text !== ""
            width: label.implicitWidth
            height: label.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            Text {
                y: button.shadowOffset
                text: button.text
                color: "#60000000"
                font: label.font
            }
            Text {
                id: label
                text: button.text
                color: "white"
                font.pixelSize: 16
                font.bold: true
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
