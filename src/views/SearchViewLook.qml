import QtQuick
import QtQuick.Controls.Basic
import Talvo
import Talvo.Platform

// The search form's look: the address row at the top; below it either the owner, PIN and
// REID rows ("normal") or the street-name suggestions ("autocomplete").
Rectangle {
    id: root
    required property SearchView view
    color: "#3d4f61"

    property Item actionContent: ButtonSkin {
        objectName: "mapButton"
        icon: "compass"
        implicitWidth: 60
        onClicked: root.view.mapButton_clickHandler()
    }

    component Field: TextField {
        height: 40
        font.pixelSize: 16
        color: "black"
        background: Rectangle { radius: 4; color: "white"; border.color: "#8899aa" }
    }
    component Label: Text {
        color: "white"
        font.pixelSize: 15
        font.bold: true
    }
    component SearchButton: ButtonSkin {
        icon: "search"
        implicitWidth: 52
        height: 40
    }
    // One search row: a field and its button; the return key starts the search too.
    component SearchRow: Row {
        id: searchRow
        property alias fieldName: field.objectName
        property alias buttonName: button.objectName
        property alias placeholder: field.placeholderText
        property string text
        signal edited(string text)
        signal search()
        spacing: 6
        width: parent.width
        Field {
            id: field
            width: searchRow.width - button.width - searchRow.spacing
            text: searchRow.text
            onTextEdited: searchRow.edited(text)
            onAccepted: searchRow.search()
        }
        SearchButton { id: button; onClicked: searchRow.search() }
    }

    Column {
        id: form
        anchors { fill: parent; margins: 12 }
        spacing: 10

        Label { text: "Address" }
        Row {
            spacing: 6
            width: parent.width
            Field {
                id: stNumInput
                objectName: "stNumInput"
                width: 70
                placeholderText: "No."
                inputMethodHints: Qt.ImhDigitsOnly // qmllint disable type property
                text: root.view.stNumText
                onTextEdited: root.view.stNumText = text
            }
            Field {
                id: stInput
                objectName: "stInput"
                width: parent.width - stNumInput.width - addressButton.width - 12
                placeholderText: "Street name"
                inputMethodHints: Qt.ImhNoPredictiveText // qmllint disable type property
                text: root.view.stText
                onTextEdited: root.view.stInput_changeHandler(text)
                onActiveFocusChanged: if (activeFocus) root.view.stInput_focusInHandler()
            }
            SearchButton {
                id: addressButton
                objectName: "addressButton"
                onClicked: root.view.addressSearch()
            }
        }

        Column {
            id: otherRows
            visible: root.view.formState === "normal"
            width: parent.width
            spacing: 10

            Label { text: "Owner" }
            SearchRow {
                fieldName: "ownerInput"
                buttonName: "ownerButton"
                placeholder: "Last name first"
                text: root.view.ownerText
                onEdited: (text) => root.view.ownerText = text
                onSearch: root.view.ownerSearch()
            }
            Label { text: "PIN" }
            SearchRow {
                fieldName: "pinInput"
                buttonName: "pinButton"
                text: root.view.pinText
                onEdited: (text) => root.view.pinText = text
                onSearch: root.view.pinSearch(root.view.pinText, false)
            }
            Label { text: "REID" }
            SearchRow {
                fieldName: "reidInput"
                buttonName: "reidButton"
                text: root.view.reidText
                onEdited: (text) => root.view.reidText = text
                onSearch: root.view.reidSearch()
            }
        }

        // Made the first time the form shows suggestions, kept afterwards.
        Loader {
            id: suggestions
            width: parent.width
            height: form.height - y
            visible: root.view.formState === "autocomplete"
            active: visible || status === Loader.Ready
            sourceComponent: ListView {
                objectName: "list"
                clip: true
                model: root.view.suggestions // qmllint disable unqualified
                delegate: Rectangle {
                    id: suggestion
                    required property int index
                    required property string modelData
                    width: ListView.view.width
                    height: 44
                    color: tap.pressed ? "#5b7188" : (suggestion.index % 2 ? "#4a5e72" : "#44576b")
                    Text {
                        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        text: suggestion.modelData
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 16
                    }
                    MouseArea {
                        id: tap
                        anchors.fill: parent
                        onClicked: root.view.list_changeHandler(suggestion.index) // qmllint disable unqualified
                    }
                }
            }
        }
    }
}
