import QtQuick
import Talvo
import Talvo.Model

// The details screen's look: the account's rows; in the action bar a back button and either
// the action buttons or, when they do not fit, one options menu.
Rectangle {
    id: root
    required property PropertyInfoView view
    color: "#e9edf1"

    component ActionButton: ButtonSkin {
        implicitWidth: 48
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    // The navigator shows these items; what is inside appears once the screen is activated.
    property Item navigationContent: Item {
        width: back.width
        height: back.height
        ButtonSkin {
            id: back
            objectName: "back"
            text: "Results"
            icon: "back"
            implicitWidth: 110
            visible: root.view.actionBarContentVisible
            onClicked: root.view.goBack()
        }
    }

    // The action buttons exist while the screen is active: a covered one has no use for them.
    property Item actionContent: Item {
        width: actionsLoader.width
        height: 48
        Loader {
            id: actionsLoader
            height: parent.height
            active: root.view.isActive
            // The component reaches the look's root (Qt 6.4's qmllint cannot follow it there).
            // qmllint disable unqualified
            sourceComponent: Row {
                id: actions
                visible: root.view.actionBarContentVisible
                height: 48
                Row {
                    visible: !root.view.optionsShown
                    height: parent.height
                    ActionButton {
                        id: mapButton
                        objectName: "mapButton"
                        icon: "compass"
                        visible: root.view.isPhone
                        onClicked: root.view.mapButton_clickHandler()
                    }
                    ActionButton {
                        id: photoButton
                        objectName: "photoButton"
                        icon: "camera"
                        onClicked: root.view.photoButton_clickHandler()
                    }
                    ActionButton {
                        id: taxButton
                        objectName: "taxButton"
                        icon: "tax"
                        onClicked: root.view.taxButton_clickHandler()
                    }
                    ActionButton {
                        id: deedButton
                        objectName: "deedButton"
                        icon: "deeds"
                        onClicked: root.view.deedButton_clickHandler()
                    }
                    ActionButton {
                        id: servicesButton
                        objectName: "servicesButton"
                        icon: "services"
                        onClicked: root.view.servicesButton_clickHandler()
                    }
                    ActionButton {
                        id: addressButton
                        objectName: "addressButton"
                        icon: "address"
                        onClicked: root.view.addressButton_clickHandler()
                    }
                }
                ActionButton {
                    id: optionsButton
                    objectName: "optionsButton"
                    icon: "options"
                    visible: root.view.optionsShown
                    onClicked: root.view.optionsCallout.open()
                    Component.onCompleted: root.view.optionsCallout.anchorItem = optionsButton
                }
                Component.onCompleted: {
                    root.view.mapButton = mapButton
                    root.view.photoButton = photoButton
                    root.view.taxButton = taxButton
                    root.view.deedButton = deedButton
                    root.view.servicesButton = servicesButton
                    root.view.addressButton = addressButton
                }
            }
            // qmllint enable unqualified
        }
    }

    // A covered details screen keeps its rows but not their delegates.
    ScreenListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        rows: Model.selectedAttributes
        covered: !root.view.isActive
        delegate: Rectangle {
            id: rowItem
            required property var modelData
            width: ListView.view.width
            height: renderer.implicitHeight
            color: "white"
            PropertyInfoLabelRenderer {
                id: renderer
                width: parent.width
                label: root.view.myLabelFunction(rowItem.modelData) // qmllint disable unqualified
                value: root.view.valueText(rowItem.modelData.value) // qmllint disable unqualified
                font.pixelSize: 15
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: "#d0d7de"
            }
        }
    }

    // The options menu's list; the screen puts it into its drop-down.
    ListView {
        id: optionsList
        objectName: "optionsList"
        visible: root.view.optionsCallout.opened
        width: 220
        height: count * 48
        interactive: false
        model: root.view.isActive ? root.view.optionsArray : []
        delegate: Rectangle {
            id: optionRow
            required property int index
            required property var modelData
            width: ListView.view.width
            height: 48
            color: pick.pressed ? "#5b7188" : "#2b3a4a"
            Text {
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                text: optionRow.modelData.label
                color: "white"
                font.pixelSize: 17
            }
            MouseArea {
                id: pick
                anchors.fill: parent
                onClicked: root.view.optionsList_changeHandler(optionRow.index) // qmllint disable unqualified
            }
        }
    }

    Component.onCompleted: {
        root.view.optionsList = optionsList
        root.view.backButton = back
    }
}
