import QtQuick
import Talvo

// The result list's look: one row per account of the last search; on phones a back button
// ("Map" or "Search") and a swipe to the right go back.
Rectangle {
    id: root
    required property ResultsView view
    color: "#e9edf1"

    // The navigator shows this item; the button inside exists for phones only.
    property Item navigationContent: Item {
        width: backButton.visible ? backButton.width : 0
        height: backButton.height
        ButtonSkin {
            id: backButton
            objectName: "backButton"
            visible: root.view.isPhone
            text: root.view.backLabel
            icon: "back"
            implicitWidth: 110
            onClicked: root.view.goBack()
        }
    }

    // A covered result list keeps its rows but not their delegates.
    ScreenListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        rows: root.view.accounts
        covered: !root.view.isActive
        delegate: Rectangle {
            id: rowItem
            required property int index
            required property string owner
            required property string address
            required property string pinText
            width: ListView.view.width
            height: renderer.implicitHeight
            color: index % 2 ? "#f5f7f9" : "white"
            ResultsLabelRenderer {
                id: renderer
                width: parent.width
                owner: rowItem.owner
                address: rowItem.address
                pinText: rowItem.pinText
                font.pixelSize: 15
                onClicked: root.view.list_changeHandler(rowItem.index) // qmllint disable unqualified
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: "#d0d7de"
            }
        }
    }

    // A swipe to the right goes back on phones.
    DragHandler {
        id: swipe
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        enabled: root.view.isPhone
        onActiveChanged: if (!active) root.view.view1_gestureSwipeHandler(swipe.translation.x)
    }
}
