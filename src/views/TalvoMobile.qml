import QtQuick
import QtQuick.Controls.Basic

// The app's own layer over its screens: the busy indicator and the splash screen. The app
// object (C++) decides when each shows.
Item {
    id: root
    // TalvoMobile, a C++ object of no QML type
    required property var app
    required property url splashSource

    Rectangle {
        id: busy
        objectName: "busy"
        visible: false
        anchors.centerIn: parent
        width: 88
        height: 88
        radius: 10
        color: "#c0101820"
        BusyIndicator {
            anchors.centerIn: parent
            running: busy.visible
            width: 64
            height: 64
        }
    }

    SplashImage {
        id: splash
        objectName: "splash"
        source: root.splashSource
        anchors.fill: parent
        visible: false
    }

    Component.onCompleted: {
        root.app.busy = busy
        root.app.splash = splash
    }
}
