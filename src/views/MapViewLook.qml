import QtQuick
import QtQuick.Controls.Basic
import Talvo
import Talvo.Platform

// The map screen's look: the map fills the screen; the action bar holds the phone buttons
// (back, search, options) or the tablet ones (search, map tools, layers, base maps). The
// drop-down contents below are handed to the screen's drop-downs.
Item {
    id: root
    required property MapView view

    component BarButton: ButtonSkin {
        width: 56
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    component OptionList: ListView {
        id: list
        required property var options
        readonly property real rowHeight: 48
        width: 260
        height: implicitHeight
        implicitWidth: 260
        implicitHeight: count * rowHeight
        interactive: false
        // No row stays selected, so the same item can be chosen again.
        currentIndex: -1
        model: options
        delegate: OptionsIconRenderer {
            id: row
            required property var model
            required property int index
            label: row.model.label
            icon: row.model.icon
            on: row.model.on
            height: list.rowHeight // qmllint disable unqualified
            onClicked: root.view.optionsList_changeHandler(list.options, row.index) // qmllint disable unqualified
        }
    }

    property Item navigationContent: Row {
        height: 48
        spacing: 4
        BarButton {
            id: backButton
            objectName: "backButton"
            visible: root.view.isPhone
            icon: "back"
            onClicked: root.view.backButton_clickHandler()
        }
        BarButton {
            id: searchButton
            objectName: "searchButton"
            icon: "search"
            onClicked: root.view.isTablet ? root.view.searchCallout.open()
                                          : root.view.searchButton_clickHandler()
            Component.onCompleted: root.view.searchCallout.anchorItem = searchButton
        }
    }

    property Item actionContent: Row {
        height: 48
        spacing: 4
        BarButton {
            id: optionsButton
            objectName: "optionsButton"
            visible: root.view.isPhone
            icon: "options"
            onClicked: root.view.optionsCallout.open()
            Component.onCompleted: root.view.optionsCallout.anchorItem = optionsButton
        }
        BarButton {
            id: mapToolsButton
            objectName: "mapToolsButton"
            visible: root.view.isTablet
            icon: "options"
            onClicked: root.view.mapToolsCallout.open()
            Component.onCompleted: root.view.mapToolsCallout.anchorItem = mapToolsButton
        }
        BarButton {
            id: layersButton
            objectName: "layersButton"
            visible: root.view.isTablet
            icon: "layers"
            onClicked: root.view.layersButton_clickHandler()
            Component.onCompleted: root.view.layersCallout.anchorItem = layersButton
        }
        BarButton {
            id: baseMapsButton
            objectName: "baseMapsButton"
            visible: root.view.isTablet
            icon: "maps"
            onClicked: root.view.baseMapsCallout.open()
            Component.onCompleted: root.view.baseMapsCallout.anchorItem = baseMapsButton
        }
    }

    property Item optionsPanel: OptionList { options: root.view.optionsArray } // qmllint disable type
    property Item mapToolsPanel: OptionList { options: root.view.mapToolsArray } // qmllint disable type

    // The tablet layers panel: its own navigator under a back button that pops it.
    property Item layersPanel: Item {
        implicitWidth: 340
        implicitHeight: 420
        ButtonSkin {
            id: layersBack
            objectName: "layersBackButton"
            anchors { left: parent.left; top: parent.top; margins: 4 }
            icon: "back"
            text: "Back"
            onClicked: root.view.layersBackButton_clickHandler()
        }
        Item {
            id: layersNavArea
            objectName: "layersNavArea"
            anchors {
                left: parent.left; right: parent.right; bottom: parent.bottom
                top: layersBack.bottom; topMargin: 4
            }
        }
    }

    AppBackground {
        anchors.fill: parent
    }
    Item {
        id: mapArea
        objectName: "mapArea"
        anchors.fill: parent
    }

    Component.onCompleted: {
        root.view.mapArea = mapArea
        root.view.optionsPanel = root.optionsPanel
        root.view.mapToolsPanel = root.mapToolsPanel
        root.view.layersPanel = root.layersPanel
        root.view.layersNavArea = layersNavArea
    }
}
