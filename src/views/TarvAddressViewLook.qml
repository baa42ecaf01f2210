import QtQuick
import Talvo

// The county's addresses of the account, one row each.
Rectangle {
    id: root
    required property TarvAddressView view
    color: "#e9edf1"

    property Item navigationContent: ButtonSkin {
        text: "Info"
        icon: "back"
        implicitWidth: 110
        onClicked: root.view.goBack()
    }

    AddressList {
        anchors.fill: parent
        rows: root.view.rows
    }
}
