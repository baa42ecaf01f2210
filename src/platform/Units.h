#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The density class the app is scaled by and the picture variant that goes with it. Sizes in
// QML are in 160-dpi units; the app's root item scales everything by densityClass / 160.
class Units : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int densityClass READ densityClass NOTIFY densityClassChanged)
    Q_PROPERTY(qreal scale READ scale NOTIFY densityClassChanged)
public:
    static Units *instance();
    static Units *create(QQmlEngine *, QJSEngine *);

    int densityClass() const { return m_densityClass; }
    void setDensityClass(int dpi);
    qreal scale() const { return m_densityClass / 160.0; }

    // The picture of that name in the variant for the density class.
    Q_INVOKABLE QString picture(const QString &name) const;
    static QString pictureFor(const QString &name, int densityClass);
    // The skins are drawn for the app's own density, 160, on every device: the app's scale
    // brings them to the device's size like every other size of the app.
    Q_INVOKABLE QString skinPicture(const QString &name) const { return pictureFor(name, 160); }

signals:
    void densityClassChanged();

private:
    Units() = default;
    int m_densityClass = 160;
};
