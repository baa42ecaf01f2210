import QtQuick import Talvo import Talvo.Model

    // The result list's look: one row per account of the last search.
    Rectangle{id:root required property ResultsView view color: "#e9edf1"

              ListView{id:list objectName: "list" anchors.fill:parent clip: true model:Model.resultAttributes delegate:Rectangle{width:ListView.view.width height: 64 color:index % 2 ? "#f5f7f9" : "white" } } }
