import QtQuick
import Talvo.Platform

// The splash screen: its picture at the picture's own size in stage pixels, never scaled. It is
// shown once: the picture is not cached and is let go when the splash goes.
Rectangle {
    id: splash
    property url source
    color: "#1d2b38"

    Image {
        id: picture
        anchors.centerIn: parent
        source: splash.visible ? splash.source : ""
        cache: false
        width: implicitWidth / Units.scale
        height: implicitHeight / Units.scale
    }
}
