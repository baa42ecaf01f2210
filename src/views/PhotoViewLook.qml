import QtQuick
import Talvo

// The photos screen's look: one picture per row, rows one below the other in tablet landscape
// and phone portrait, side by side in tablet portrait and phone landscape. The pictures are
// mostly 4:3, so a row is as tall (or as wide) as that makes the full width (or height).
Rectangle {
    id: root
    required property PhotoView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        text: "Info"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.goBack()
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        currentIndex: -1
        orientation: root.view.horizontal ? ListView.Horizontal : ListView.Vertical
        model: root.view.photos
        delegate: Item {
            id: rowItem
            required property string icon
            required property string label
            required property string message
            required property bool placeholder
            required property string status
            required property var picture
            // The 1 by 1 placeholder row stays out of sight. Each photo row ends in the gap
            // to the next, so that none opens the list.
            visible: !placeholder
            width: placeholder ? 1 : list.horizontal ? Math.round(list.height * 4 / 3) + list.gap // qmllint disable unqualified
                                                     : list.width
            height: placeholder ? 1 : list.horizontal ? list.height // qmllint disable unqualified
                                                      : Math.round(list.width * 3 / 4) + list.gap
            PhotoIconRenderer {
                anchors.fill: parent
                anchors.rightMargin: list.horizontal ? list.gap : 0 // qmllint disable unqualified
                anchors.bottomMargin: list.horizontal ? 0 : list.gap // qmllint disable unqualified
                icon: rowItem.icon
                label: rowItem.label
                message: rowItem.message
                status: rowItem.status
                picture: rowItem.picture // qmllint disable type
            }
        }
        readonly property bool horizontal: orientation === ListView.Horizontal
        readonly property real gap: 6
    }
}
