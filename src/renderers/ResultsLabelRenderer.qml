import QtQuick

// One account of the result list: owner in bold, then address, then PIN and
// extension, each wrapping at the row's width; the row grows with its texts. Every text is
// the server's and is shown as plain text, never as markup.
Item {
    id: row

    property string owner
    property string address
    property string pinText
    property real verticalGap: 10
    property real leftPadding: 10
    property real rightPadding: 10
    property real topPadding: 8
    property real bottomPadding: 8
    property alias font: addressLabelDisplay.font
    property color color: "black"

    signal clicked()

    implicitHeight: topPadding + label.height + verticalGap + addressLabelDisplay.height
                    + verticalGap + pinLabelDisplay.height + bottomPadding

    Text {
        id: label
        x: row.leftPadding
        y: row.topPadding
        width: row.width - row.leftPadding - row.rightPadding
        // An empty owner takes no height; the address then starts one gap lower.
        height: text.length > 0 ? implicitHeight : 0
        text: row.owner
        textFormat: Text.PlainText
        font.family: addressLabelDisplay.font.family
        font.pixelSize: addressLabelDisplay.font.pixelSize
        font.bold: true
        color: row.color
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    Text {
        id: addressLabelDisplay
        x: row.leftPadding
        y: label.y + label.height + row.verticalGap
        width: label.width
        text: row.address
        textFormat: Text.PlainText
        color: row.color
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    Text {
        id: pinLabelDisplay
        x: row.leftPadding
        y: addressLabelDisplay.y + addressLabelDisplay.height + row.verticalGap
        width: label.width
        text: row.pinText
        textFormat: Text.PlainText
        font: addressLabelDisplay.font
        color: row.color
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
