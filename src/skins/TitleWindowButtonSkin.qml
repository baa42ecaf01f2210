import QtQuick

// The message box's buttons: pictures of their own at 85%, the label's shadow 1 above it.
ButtonSkin {
    backPicture: "titlewindow_button_back"
    facePicture: "titlewindow_button_face"
    shadowOffset: -1
    pictureOpacity: 0.85
}
