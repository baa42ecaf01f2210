import QtQuick
import Talvo

// The return button of a web-page screen, followed in state NAVIGATE_ON by the history
// buttons.
Row {
    id: row
    required property WebViewHost view
    property string returnLabel
    height: returnButton.height
    spacing: 4

    ButtonSkin {
        id: returnButton
        text: row.returnLabel
        icon: "back"
        onClicked: row.view.returnButton_clickHandler()
    }
    ButtonSkin {
        id: backButton
        visible: row.view.viewState === "NAVIGATE_ON"
        enabled: row.view.backButtonEnabled
        icon: "history_back"
        implicitWidth: 48
        onClicked: row.view.backButton_clickHandler()
    }
    ButtonSkin {
        id: forwardButton
        visible: row.view.viewState === "NAVIGATE_ON"
        enabled: row.view.forwardButtonEnabled
        icon: "history_forward"
        implicitWidth: 48
        onClicked: row.view.forwardButton_clickHandler()
    }
}
