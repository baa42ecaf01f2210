import QtQuick
import Talvo

// The phone web-page screen's look: the page lies over it in a native view; the action bar
// holds the return button, labelled with the screen it returns to, and in state NAVIGATE_ON
// the history buttons.
Rectangle {
    id: root
    required property PdfView view
    color: "white"

    property Item navigationContent: WebViewHistoryButtons {
        view: root.view
        returnLabel: root.view.back
    }
}
