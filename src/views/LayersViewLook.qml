import QtQuick
import Talvo

// Placeholder look until the screen is built.
Rectangle {
    required property LayersView view
    color: "#3d4f61"
}
