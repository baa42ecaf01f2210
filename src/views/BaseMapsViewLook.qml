import QtQuick
import Talvo

// Placeholder look until the screen is built.
Rectangle {
    required property BaseMapsView view
    color: "#3d4f61"
}
