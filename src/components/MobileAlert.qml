import QtQuick

// The message box's layer: it covers the app and swallows every touch while the box is open.
MouseArea {
    id: layer
    // The C++ box, which is no QML type.
    required property var alert
    property alias box: box

    hoverEnabled: true
    preventStealing: true
    onWheel: (wheel) => wheel.accepted = true

    TitleWindowSkin {
        id: box
        title: layer.alert.title
        windowState: "normalWithControlBar"
        content: Text {
            objectName: "message"
            text: layer.alert.message
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 17
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        controlBarContent: [
            TitleWindowButtonSkin { text: "OK"; onClicked: layer.alert.close() },
            TitleWindowButtonSkin { text: "Close"; onClicked: layer.alert.close() }
        ]
    }
}
