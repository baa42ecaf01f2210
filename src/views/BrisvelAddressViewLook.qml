import QtQuick
import Talvo

// The city's address points: a heading, a note on how a row reads, and the list.
Rectangle {
    id: root
    required property BrisvelAddressView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        text: "Info"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.goBack()
    }

    Column {
        id: heading
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 4
        Text {
            width: parent.width
            text: "City address points on this parcel"
            font.pixelSize: 17
            font.bold: true
            color: "#2b3a4a"
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            text: "Each point shows its street address and suite, then its type in parentheses."
            font.pixelSize: 14
            color: "#55606b"
            wrapMode: Text.WordWrap
        }
    }

    AddressList {
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: parent.bottom
                  topMargin: 10 }
        rows: root.view.rows
    }
}
