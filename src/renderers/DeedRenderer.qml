import QtQuick
import Talvo

// One deed: its book, page and date, wrapping as needed, and below them the buttons for the
// deed document and the recorded map, each only when the deed has its number. Everything is
// bound to the row's properties, so a row reused for another deed shows that deed's buttons.
Item {
    id: row

    property string deedText
    property string deedDocNum
    property string bomDocNum
    property real verticalGap: 10
    property real leftPadding: 10
    property real rightPadding: 10
    property real topPadding: 8
    property real bottomPadding: 8
    property alias font: label.font
    readonly property bool hasButtons: deedButton.visible || mapButton.visible

    signal deedClicked()
    signal mapClicked()

    implicitWidth: (hasButtons ? Math.max(label.implicitWidth, deedButton.width)
                               : label.implicitWidth) + leftPadding + rightPadding
    implicitHeight: topPadding + label.height
                    + (hasButtons ? verticalGap + deedButton.height : 0) + bottomPadding

    Text {
        id: label
        x: row.leftPadding
        y: row.topPadding
        width: row.width - row.leftPadding - row.rightPadding
        text: row.deedText
        textFormat: Text.PlainText
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        color: "black"
    }
    // Side by side, "View Deed" first; a button that is not shown leaves no gap.
    ButtonSkin {
        id: deedButton
        x: row.leftPadding
        y: label.y + label.height + row.verticalGap
        text: "View\nDeed"
        width: 70
        height: 60
        visible: row.deedDocNum !== ""
        onClicked: row.deedClicked()
    }
    ButtonSkin {
        id: mapButton
        x: deedButton.visible ? deedButton.x + deedButton.width + 10 : row.leftPadding
        y: deedButton.y
        text: "View\nMap"
        width: 70
        height: 60
        visible: row.bomDocNum !== ""
        onClicked: row.mapClicked()
    }
}
