import QtQuick

// The frame of a drop-down: the drop-down puts its screen or list into contentArea.
Rectangle {
    property alias contentArea: contentArea
    readonly property real padding: 6

    color: "#2b3a4a"
    radius: 6
    border.color: "#121a22"
    border.width: 1

    // Presses on the frame's own border must not reach the drop-down's outside catcher.
    MouseArea { anchors.fill: parent }
    Item {
        id: contentArea
        anchors { fill: parent; margins: parent.padding }
        clip: true
    }
}
