#pragma once

#include "Extent.h"
#include "SpatialReference.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// A layer of the map. Service layers read their service description when created (on the next
// turn of the event loop, so that listeners can connect first) and then report loaded or
// loadFailed once. Every layer may be shown by several Map items at once.
class Layer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY opacityChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadFailed)

public:
    // Without a network access manager the layer makes its own.
    explicit Layer(const QUrl &url = {}, QNetworkAccessManager *network = nullptr,
                   QObject *parent = nullptr);
    ~Layer() override;

    QString id() const { return m_id; }
    void setId(const QString &id);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QUrl url() const { return m_url; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity); // clamped to 0..1

    bool isLoaded() const { return m_loaded; }
    QString loadError() const { return m_loadError; }
    // Starts reading the service description; does nothing once started.
    void load();

    // From the service description, once loaded.
    SpatialReference spatialReference() const { return m_spatialReference; }
    Extent fullExtent() const { return m_fullExtent; }
    Extent initialExtent() const { return m_initialExtent; }

    QNetworkAccessManager *network() const { return m_network; }

signals:
    void idChanged();
    void nameChanged();
    void visibleChanged();
    void opacityChanged();
    void loadedChanged();
    void loadFailed(const QString &message);
    // What the layer draws has changed (new sub-layers, graphics, tiles): maps redraw it.
    void contentChanged();

protected:
    // Reads the description; calls setLoaded or setLoadFailed. The default loads at once.
    virtual void startLoading();
    void setLoaded();
    void setLoadFailed(const QString &message);
    void setServiceExtents(SpatialReference sr, const Extent &full, const Extent &initial);
    // Reads {url}?f=json and hands it to apply, which returns an error text or nothing; then
    // reports loaded (and contentChanged) or the failure.
    void loadServiceDescription(std::function<QString(const QJsonObject &)> apply);

private:
    QString m_id;
    QString m_name;
    QUrl m_url;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_loadReply;
    SpatialReference m_spatialReference;
    Extent m_fullExtent;
    Extent m_initialExtent;
    QString m_loadError;
    double m_opacity = 1.0;
    bool m_visible = true;
    bool m_loaded = false;
    bool m_loadStarted = false;
};
