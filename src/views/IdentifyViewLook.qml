import QtQuick
import Talvo

// The identify screen's look: a back button, and the identify panel on a dark ground that
// matches the tablet's info window.
Rectangle {
    id: root
    required property IdentifyView view
    color: "#1d2630"

    property Item navigationContent: ButtonSkin {
        objectName: "back"
        text: "Map"
        icon: "back"
        implicitWidth: 100
        onClicked: root.view.back_clickHandler()
    }

    Item {
        id: area
        anchors { fill: parent; margins: 10 }
        Component.onCompleted: root.view.panelArea = area
    }
}
