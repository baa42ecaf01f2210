import QtQuick

Item {
    required property QtObject view
    property Item navigationContent: Rectangle { width: 40; height: 30; color: "red" }
}
