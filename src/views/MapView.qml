import QtQuick
import Talvo
import Talvo.Platform

// The map screen's look. The map itself comes with the map library.
Item {
    id: root
    required property MapView view

    property Item navigationContent: Row {
        height: 48
        spacing: 4
        ButtonSkin {
            id: searchButton
            visible: root.view.isTablet
            icon: "search"
            text: "Search"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.view.searchCallout.open()
            Component.onCompleted: root.view.searchCallout.anchorItem = searchButton
        }
    }

    AppBackground {
        anchors.fill: parent
    }
}
