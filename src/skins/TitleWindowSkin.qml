import QtQuick
import Talvo.Platform

// The frame of a title window: frame picture at 85%, white title at the top padding, content
// 20 below it, control bar (or a "Close" button when the window has none) at the bottom.
Item {
    id: skin
    property string title
    property Item content
    property list<Item> controlBarContent
    // The window's state: names containing "WithControlBar" show the control bar; names
    // beginning with "disabled" draw the whole frame at 50%.
    property string windowState: "normal"
    signal closeClicked()

    readonly property real paddingTop: 20
    readonly property real paddingSide: 6
    readonly property real paddingBottom: 6
    readonly property real verticalGap: 20
    readonly property bool hasControlBar: windowState.indexOf("WithControlBar") >= 0
    readonly property Item bottomItem: hasControlBar ? controlBar : closeButton

    implicitWidth: Math.max(content ? content.implicitWidth : 0, titleText.implicitWidth,
                            hasControlBar ? controlBar.naturalWidth : closeButton.implicitWidth)
                   + 2 * paddingSide
    implicitHeight: titleText.implicitHeight + (content ? content.implicitHeight : 0)
                    + bottomItem.implicitHeight + paddingTop + 2 * verticalGap + paddingBottom
    height: implicitHeight
    opacity: windowState.indexOf("disabled") === 0 ? 0.5 : 1

    onContentChanged: if (content) content.parent = contentArea
    // The control bar's buttons keep their own width while they fit; on a narrow box they share
    // its inner width.
    // (Again once complete: a button's own width binding is set up after the list is given.)
    function shareControlBar() {
        for (let i = 0; i < controlBarContent.length; ++i) {
            const item = controlBarContent[i]
            item.width = Qt.binding(() => controlBar.fits ? item.implicitWidth : controlBar.sharedWidth)
        }
    }
    onControlBarContentChanged: shareControlBar()
    Component.onCompleted: shareControlBar()

    BorderImage {
        anchors.fill: parent
        source: Units.skinPicture("titlewindow_frame")
        border { left: 16; right: 16; top: 16; bottom: 16 }
        opacity: 0.85
    }
    Text {
        id: titleText
        readonly property real innerWidth: skin.width - 2 * skin.paddingSide
        x: implicitWidth > innerWidth ? skin.paddingSide : (skin.width - implicitWidth) / 2
        y: skin.paddingTop
        text: skin.title
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 19
        font.bold: true
    }
    Item {
        id: contentArea
        x: skin.paddingSide
        y: titleText.y + titleText.height + skin.verticalGap
        width: skin.width - 2 * skin.paddingSide
        height: skin.content ? skin.content.implicitHeight : 0
        onWidthChanged: if (skin.content) skin.content.width = width
    }
    Row {
        id: controlBar
        readonly property real innerWidth: skin.width - 2 * skin.paddingSide
        readonly property int count: skin.controlBarContent.length
        readonly property real gaps: spacing * Math.max(0, count - 1)
        readonly property real naturalWidth: {
            let w = gaps
            for (let i = 0; i < skin.controlBarContent.length; ++i)
                w += skin.controlBarContent[i].implicitWidth
            return w
        }
        readonly property bool fits: naturalWidth <= innerWidth
        readonly property real sharedWidth: count > 0 ? (innerWidth - gaps) / count : 0
        visible: skin.hasControlBar
        x: skin.paddingSide + (innerWidth - (fits ? naturalWidth : innerWidth)) / 2
        y: skin.height - skin.paddingBottom - height
        spacing: skin.paddingTop / 4
        children: skin.controlBarContent // qmllint disable type
    }
    ButtonSkin {
        id: closeButton
        visible: !skin.hasControlBar
        text: "Close"
        x: skin.paddingSide
        width: skin.width - 2 * skin.paddingSide
        y: skin.height - skin.paddingBottom - height
        onClicked: skin.closeClicked()
    }
}
