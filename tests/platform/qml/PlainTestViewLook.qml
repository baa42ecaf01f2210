import QtQuick

Rectangle {
    required property QtObject view
    color: "steelblue"
    MouseArea { anchors.fill: parent }
}
