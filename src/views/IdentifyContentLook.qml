import QtQuick
import Talvo
import Talvo.Platform

// The identify panel's look: a header with the previous and next pictures around "n of m",
// over the rows of the shown result (alias, then value), in white for the dark info window.
Item {
    id: root
    required property IdentifyContent panel
    implicitWidth: 300
    implicitHeight: header.height + 4 + list.contentHeight

    component PageButton: Image {
        id: button
        signal clicked()
        width: 32
        height: 32
        MouseArea {
            anchors.fill: parent
            onClicked: button.clicked()
        }
    }

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 36
        PageButton {
            id: prevButton
            objectName: "prevButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            source: Units.picture("back")
            onClicked: root.panel.prevButton_clickHandler()
        }
        Text {
            anchors { left: prevButton.right; right: nextButton.left; verticalCenter: parent.verticalCenter }
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.pixelSize: 14
            text: (root.panel.index + 1) + " of " + root.panel.count
        }
        PageButton {
            id: nextButton
            objectName: "nextButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            source: Units.picture("forward")
            onClicked: root.panel.nextButton_clickHandler()
        }
    }

    ListView {
        id: list
        objectName: "list"
        anchors {
            left: parent.left; right: parent.right; bottom: parent.bottom
            top: header.bottom; topMargin: 4
        }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.panel.rows
        delegate: Row {
            id: row
            required property var modelData
            width: ListView.view.width
            spacing: 8
            bottomPadding: 4
            Text {
                width: Math.round(row.width * 0.4)
                color: "#c8d4e0"
                font.pixelSize: 13
                font.bold: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: row.modelData.field
            }
            Text {
                width: row.width - Math.round(row.width * 0.4) - row.spacing
                color: "white"
                font.pixelSize: 13
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: row.modelData.value
            }
        }
    }
}
