import QtQuick
import QtQuick.Controls.Basic
import Talvo
import Talvo.Model

// The base maps screen's look, one control below the other: the base map switch, the aerial
// switch (always its opposite) and the spinner of aerial layers.
Rectangle {
    id: root
    required property BaseMapsView view
    color: "#e9edf1"

    property Item navigationContent: Item {
        width: backButton.visible ? backButton.width : 0
        height: backButton.height
        ButtonSkin {
            id: backButton
            objectName: "backButton"
            visible: root.view.backButtonShown
            text: "Map"
            icon: "back"
            implicitWidth: 100
            onClicked: root.view.back_clickHandler()
        }
    }

    component SwitchRow: Rectangle {
        id: switchRow
        property alias text: label.text
        property alias checked: toggle.checked
        property alias switchName: toggle.objectName
        signal toggled(bool on)
        width: parent.width
        height: 56
        radius: 6
        color: "white"
        Text {
            id: label
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            font.pixelSize: 16
            color: "#1d2630"
        }
        Switch {
            id: toggle
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            hoverEnabled: false
            onToggled: switchRow.toggled(toggle.checked)
        }
    }

    Column {
        id: column
        anchors { fill: parent; margins: 10 }
        spacing: 10
        SwitchRow {
            id: baseSwitch
            switchName: "baseSwitch"
            text: "Base Map"
            checked: Model.baseMapOn
            onToggled: on => root.view.baseSwitch_changeHandler(on)
        }
        SwitchRow {
            id: aerialSwitch
            switchName: "aerialSwitch"
            text: "Aerial Photography"
            checked: !Model.baseMapOn
            onToggled: on => root.view.aerialSwitch_changeHandler(on)
        }
        ListView {
            id: spinner
            objectName: "spinner"
            width: parent.width
            height: Math.min(contentHeight, column.height - 2 * 56 - 2 * column.spacing)
            clip: true
            interactive: contentHeight > height
            model: root.view.spinner
            delegate: Rectangle {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === root.view.selectedIndex // qmllint disable unqualified
                width: ListView.view.width
                height: 44
                color: selected ? "#ff3f00" : "white"
                border.color: "#d0d7de"
                Text {
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    font.pixelSize: 16
                    font.bold: entry.selected
                    color: entry.selected ? "white" : "#1d2630"
                    textFormat: Text.PlainText
                    text: entry.modelData ? entry.modelData.name : ""
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.view.spinner_changeHandler(entry.index) // qmllint disable unqualified
                }
            }
        }
    }
}
