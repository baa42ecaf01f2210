import QtQuick

// One details row: the label in bold on one line, cut with an ellipsis, and the value
// verticalGap below it, wrapping at word boundaries or, for a word wider than the row,
// anywhere. Both are the server's texts, shown as plain text.
Item {
    id: row

    property string label
    property string value
    property real verticalGap: 10
    property real leftPadding: 10
    property real rightPadding: 10
    property real topPadding: 8
    property real bottomPadding: 8
    property alias font: compLabelDisplay.font
    property color color: "black"

    implicitWidth: Math.max(labelDisplay.implicitWidth, compLabelDisplay.implicitWidth)
                   + leftPadding + rightPadding
    implicitHeight: topPadding + labelDisplay.height + verticalGap + compLabelDisplay.height
                    + bottomPadding

    Text {
        id: labelDisplay
        x: row.leftPadding
        y: row.topPadding
        width: row.width - row.leftPadding - row.rightPadding
        height: text.length > 0 ? implicitHeight : 0
        text: row.label
        textFormat: Text.PlainText
        font.family: compLabelDisplay.font.family
        font.pixelSize: compLabelDisplay.font.pixelSize
        font.bold: true
        color: row.color
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: compLabelDisplay
        x: row.leftPadding
        y: labelDisplay.y + labelDisplay.height + row.verticalGap
        width: labelDisplay.width
        text: row.value
        textFormat: Text.PlainText
        color: row.color
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere // a legal description may have no blank
    }
}
