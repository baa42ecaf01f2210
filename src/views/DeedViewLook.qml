import QtQuick
import Talvo

// The deeds screen's look: one row per deed of the account; rows take no selection, only
// their buttons react.
Rectangle {
    id: root
    required property DeedView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        text: "Info"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.goBack()
    }

    ListView {
        anchors.fill: parent
        clip: true
        reuseItems: true
        currentIndex: -1
        keyNavigationEnabled: false
        model: root.view.deeds
        delegate: Rectangle {
            id: rowItem
            required property int index
            required property string deedText
            required property string deedDocNum
            required property string bomDocNum
            width: ListView.view.width
            height: renderer.implicitHeight
            color: "white"
            DeedRenderer {
                id: renderer
                width: parent.width
                deedText: rowItem.deedText
                deedDocNum: rowItem.deedDocNum
                bomDocNum: rowItem.bomDocNum
                font.pixelSize: 15
                onDeedClicked: root.view.deedButton_clickHandler(rowItem.index) // qmllint disable unqualified
                onMapClicked: root.view.mapButton_clickHandler(rowItem.index) // qmllint disable unqualified
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: "#d0d7de"
            }
        }
    }
}
