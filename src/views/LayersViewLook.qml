import QtQuick
import Talvo

// The layers screen's look: one LayersRenderer row per dynamic layer; rows are never selected.
// The back button exists on phones only (the tablet panel has its own).
Rectangle {
    id: root
    required property LayersView view
    color: "#e9edf1"

    property Item navigationContent: Item {
        width: backButton.visible ? backButton.width : 0
        height: backButton.height
        ButtonSkin {
            id: backButton
            objectName: "backButton"
            visible: root.view.isPhone
            text: "Map"
            icon: "back"
            implicitWidth: 100
            onClicked: root.view.back_clickHandler()
        }
    }

    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        highlight: null
        model: root.view.layers
        delegate: LayersRenderer {
            required property var modelData
            width: ListView.view.width
            mapLayer: modelData
            detailsIcon: root.view.detailsIcon // qmllint disable unqualified
            onVisibilityToggled: on => root.view.layerSwitch_changeHandler(modelData, on)
            onOpacityMoved: value => root.view.layerSlider_changeHandler(modelData, value)
            onDetailsClicked: root.view.detailsButton_clickHandler(modelData) // qmllint disable unqualified
        }
    }
}
