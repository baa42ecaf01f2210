import QtQuick
import Talvo

// The layer-details screen's look: one LayerDetailsRenderer row per sub-layer, never selected,
// and a back button in every state.
Rectangle {
    id: root
    required property LayerDetailsView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        objectName: "backButton"
        text: "Layers"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.back_clickHandler()
    }

    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        currentIndex: -1
        highlight: null
        model: root.view.sublayers
        delegate: LayerDetailsRenderer {
            required property var modelData
            width: ListView.view.width
            name: modelData.name
            // Set once, when the row is given its sub-layer; later changes of other rows do not
            // move it.
            Component.onCompleted: on = root.view.sublayerOn(modelData.id) // qmllint disable unqualified
            onSwitchToggled: checked => root.view.sublayerSwitch_changeHandler(modelData.id, checked)
        }
    }
}
