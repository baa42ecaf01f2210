import QtQuick

// The list of a screen that may be covered by others on its navigator. While `covered`, it
// holds no delegates (rows, their texts and pictures are what a stacked screen costs); when
// uncovered it shows the same rows again at the same place, with the same current row.
ListView {
    id: list
    // The model the list shows while uncovered; `model` itself is managed here.
    property var rows
    property bool covered: false

    property int keptTop: -1 // the row at the top edge when covered, -1 for none
    property real keptOffset: 0
    property int keptCurrent: -1

    function release() {
        keptTop = indexAt(contentX + 1, contentY + 1)
        keptOffset = keptTop >= 0 ? contentY - itemAtIndex(keptTop).y : 0
        keptCurrent = currentIndex
        model = null
    }

    function restore() {
        model = rows
        if (keptCurrent >= 0 && keptCurrent < count)
            currentIndex = keptCurrent
        if (keptTop >= 0 && keptTop < count) {
            positionViewAtIndex(keptTop, ListView.Beginning)
            // The end of the list stays at the bottom edge, as it was.
            contentY = Math.min(contentY + keptOffset,
                                Math.max(originY, originY + contentHeight - height))
        }
    }

    // Other rows while covered are shown from their start, as a live list would show them.
    function forget() {
        keptTop = -1
        keptCurrent = -1
    }

    // A model that is reset while covered counts as other rows too.
    function follow() {
        if (rows && rows.modelReset)
            rows.modelReset.connect(list, function() { if (list.covered) list.forget() })
    }

    onCoveredChanged: covered ? release() : restore()
    onRowsChanged: {
        follow()
        if (covered)
            forget()
        else
            model = rows
    }
    Component.onCompleted: {
        follow()
        if (!covered)
            model = rows
    }
}
