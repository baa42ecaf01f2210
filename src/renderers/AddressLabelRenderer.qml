import QtQuick

// One address row: its text, over as many lines as it holds or needs at the row's width.
Item {
    id: row

    property string text
    property real leftPadding: 10
    property real rightPadding: 10
    property real topPadding: 10
    property real bottomPadding: 10
    property alias font: label.font

    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: topPadding + label.height + bottomPadding

    Text {
        id: label
        x: row.leftPadding
        y: row.topPadding
        width: row.width - row.leftPadding - row.rightPadding
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        lineHeight: 1.15
        color: "black"
    }
}
