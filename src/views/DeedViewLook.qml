import QtQuick
import Talvo

// Placeholder look: the screen's title and a way back.
Rectangle {
    id: root
    required property DeedView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        objectName: "back"
        text: "Info"
        implicitWidth: 80
        onClicked: root.view.goBack()
    }

    Text {
        anchors.centerIn: parent
        text: root.view.title
        color: "#55606b"
        font.pixelSize: 18
    }
}
