/*
 * Holds one density class for the whole process and derives picture addresses from it.
 */
#include "Units.h"

#include <QQmlEngine>

Units *Units::instance()
{
    static Units *units = new Units;
    return units;
}

Units *Units::create(QQmlEngine *, QJSEngine *)
{
    Units *units = instance();
    // C++ keeps ownership, so the engine never deletes the object that instance() goes on
    // returning.
    QQmlEngine::setObjectOwnership(units, QQmlEngine::CppOwnership);
    return units;
}

void Units::setDensityClass(int dpi)
{
    if (dpi == m_densityClass)
        return;
    m_densityClass = dpi;
    emit densityClassChanged();
}

QString Units::picture(const QString &name) const
{
    return pictureFor(name, m_densityClass);
}

QString Units::pictureFor(const QString &name, int densityClass)
{
    // Rounds down to a variant, with 160 as the floor: 300 gives 240, 480 gives 320, 120 gives
    // 160.
    const int variant = densityClass >= 320 ? 320 : densityClass >= 240 ? 240 : 160;
    return QStringLiteral("qrc:/assets/%1/%2.png").arg(variant).arg(name);
}
