import QtQuick
import Talvo

// The tablet web-page screen's look: the page lies over it in a native view; the action bar
// holds the return button to the map and, in state NAVIGATE_ON, the history buttons.
Rectangle {
    id: root
    required property WebView view
    color: "white"

    property Item navigationContent: WebViewHistoryButtons {
        view: root.view
        returnLabel: "Map"
    }
}
