import QtQuick import QtQuick.Controls.Basic import Talvo import Talvo.Platform

    // The search form's look: the address row at the top, then the owner, PIN and REID rows.
    Rectangle{id:root required property SearchView view color: "#3d4f61"

              component Field:TextField{height: 40 font.pixelSize: 16 color: "black" background:Rectangle{radius: 4;
color : "white";
border.color : "#8899aa"
}
}
component Label : Text{color : "white" font.pixelSize : 15 font.bold : true}

                  Column
{
    anchors
    {
    fill:
        parent;
    margins:
        12
    }
spacing:
    10

    Label{text : "Address"} Row
    {
    spacing:
        6 width : parent.width Field{
            id : stNumInput objectName : "stNumInput" width : 70 placeholderText : "No."
            inputMethodHints : Qt.ImhDigitsOnly
        } Field{
            id : stInput objectName : "stInput" width : parent.width - stNumInput.width -
            addressButton.width - 12 placeholderText : "Street name"
        } ButtonSkin
        {
        id:
            addressButton;
        icon:
            "search";
        implicitWidth:
            52;
        height:
            40
        }
    }
    Label{text : "Owner"} Row
    {
    spacing:
        6 width : parent.width Field{
            id : ownerInput objectName : "ownerInput" width : parent.width - ownerButton.width -
            6 placeholderText : "Last name first"
        } ButtonSkin
        {
        id:
            ownerButton;
        icon:
            "search";
        implicitWidth:
            52;
        height:
            40
        }
    }
    Label{text : "PIN"} Row
    {
    spacing:
        6 width : parent.width Field{
            id : pinInput objectName : "pinInput" width : parent.width - pinButton.width - 6
        } ButtonSkin
        {
        id:
            pinButton;
        icon:
            "search";
        implicitWidth:
            52;
        height:
            40
        }
    }
    Label{text : "REID"} Row
    {
    spacing:
        6 width : parent.width Field{
            id : reidInput objectName : "reidInput" width : parent.width - reidButton.width - 6
        } ButtonSkin
        {
        id:
            reidButton;
        icon:
            "search";
        implicitWidth:
            52;
        height:
            40
        }
    }
}
}
