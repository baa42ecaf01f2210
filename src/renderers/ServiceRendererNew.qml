import QtQuick

// One row of the services list: a category or title header, a link or a text row. Rows are
// reused as the list scrolls, so everything here follows the row given.
Item {
    id: row

    // {type, label, url}
    property var service: ({})
    property alias font: text.font
    property real padding: 8
    signal linkClicked(string url)

    readonly property string type: service && service.type ? service.type : ""
    readonly property bool isHeader: type === "category" || type === "title"
    readonly property bool isLink: type === "label" && !!(service && service.url)

    implicitWidth: text.implicitWidth + 2 * padding
    implicitHeight: text.implicitHeight + 2 * padding

    Rectangle {
        anchors.fill: parent
        visible: row.isHeader
        gradient: Gradient {
            GradientStop { position: 0; color: row.type === "category" ? "#000000" : "#058cf5" }
            GradientStop { position: 1; color: row.type === "category" ? "#444444" : "#015fe6" }
        }
    }

    Text {
        id: text
        x: row.padding
        y: row.padding
        width: row.width - 2 * row.padding
        // Rich text takes the link colour from a style sheet only.
        text: (row.isLink ? "<style>a { color: #3366cc; }</style>" : "")
              + (row.service && row.service.label ? row.service.label : "")
        textFormat: row.isHeader ? Text.PlainText : Text.RichText
        wrapMode: Text.Wrap
        font.bold: row.isHeader
        font.underline: row.isLink
        color: row.isHeader ? "white" : row.isLink ? "#3366cc" : "black"
    }

    MouseArea {
        anchors.fill: parent
        enabled: row.isLink
        onClicked: row.linkClicked(row.service.url)
    }
}
