import QtQuick
import Talvo
import Talvo.Model

// The services screen's look: the rows of Model.services, a back button to the details.
Rectangle {
    id: root
    required property ServicesView view
    color: "white"

    property Item navigationContent: ButtonSkin {
        text: "Info"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.goBack()
    }

    ListView {
        anchors.fill: parent
        clip: true
        model: Model.services
        delegate: Item {
            id: rowItem
            required property var modelData
            width: ListView.view.width
            height: renderer.implicitHeight
            ServiceRendererNew {
                id: renderer
                width: parent.width
                service: rowItem.modelData
                font.pixelSize: 15
                onLinkClicked: (url) => root.view.openLink(url)
            }
            Rectangle {
                visible: !renderer.isHeader
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: "#d0d7de"
            }
        }
    }
}
