import QtQuick
import Talvo.Platform

// The splash screen: its picture at the picture's own size in stage pixels, never scaled.
Rectangle {
    id: splash
    property url source
    color: "#1d2b38"

    Image {
        id: picture
        anchors.centerIn: parent
        source: splash.source
        width: implicitWidth / Units.scale
        height: implicitHeight / Units.scale
    }
}
