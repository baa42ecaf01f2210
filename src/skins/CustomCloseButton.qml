import QtQuick
import Talvo.Platform

// The close button of the map's info window: one picture in every state.
Image {
    id: button
    signal clicked()
    source: Units.skinPicture("close")
    width: 30
    height: 30
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
