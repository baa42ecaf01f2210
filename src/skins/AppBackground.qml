import QtQuick
import Talvo.Platform

// The map screen's background, under its content; "normal" and "disabled" look the same.
Image {
    source: Units.skinPicture("app_background")
    fillMode: Image.Tile
}
