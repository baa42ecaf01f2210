#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The splash pictures, one per screen shape; the start-up shows the one that fits the stage.
class SplashImage
{
public:
    static const QStringList &names(); // "splash1024x768", ...
    // The largest picture of the stage's orientation that fits it (else the smallest).
    static QString pictureFor(const QSize &stagePixels);
    static QString urlFor(const QSize &stagePixels);
};
