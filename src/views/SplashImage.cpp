/*
 * Chooses a start-up picture by reading the pixel size out of each file name, so the list of names
 * is the only place where sizes are kept. pictureFor ranks those sizes against the stage, and
 * urlFor turns the winning name into a resource address.
 */
#include "SplashImage.h"

#include <QRegularExpression>

const QStringList &SplashImage::names()
{
    static const QStringList list = {"splash1024x768", "splash768x1024", "splash480x810",
                                     "splash810x480",  "splash960x640",  "splash640x960"};
    return list;
}

static QSize sizeOf(const QString &name)
{
    // Anchored at the end of the name: "splash1024x768" gives 1024 by 768, and a name without such
    // an ending would give 0 by 0.
    static const QRegularExpression re(QStringLiteral("(\\d+)x(\\d+)$"));
    const auto m = re.match(name);
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

QString SplashImage::pictureFor(const QSize &stage)
{
    // Shown unscaled: the largest picture of the stage's orientation that fits on it, or the
    // smallest one when none fits.
    const bool landscape = stage.width() > stage.height();
    QString best;
    QSize bestSize;
    for (const QString &name : names()) {
        const QSize s = sizeOf(name);
        // A square stage counts as portrait.
        if ((s.width() > s.height()) != landscape)
            continue;
        const bool fits = s.width() <= stage.width() && s.height() <= stage.height();
        const bool bestFits = !best.isEmpty() && bestSize.width() <= stage.width() &&
                              bestSize.height() <= stage.height();
        const qint64 area = qint64(s.width()) * s.height();
        const qint64 bestArea = qint64(bestSize.width()) * bestSize.height();
        // On a 1000x700 stage, 1024x768 is taken first though it does not fit, 810x480 replaces it
        // because it does, and 960x640 wins by area.
        const bool better = best.isEmpty() || (fits && !bestFits) ||
                            (fits == bestFits && (fits ? area > bestArea : area < bestArea));
        if (better) {
            best = name;
            bestSize = s;
        }
    }
    return best;
}

QString SplashImage::urlFor(const QSize &stage)
{
    return QStringLiteral("qrc:/assets/%1.png").arg(pictureFor(stage));
}
