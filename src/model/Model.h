#pragma once

#include "Extent.h"
#include "Graphic.h"
#include "GraphicsLayer.h"
#include "Layer.h"
#include "Map.h"
#include "Notifier.h"
#include "ObservableList.h"
#include "View.h"
#include "ViewNavigator.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The state the app object and the screens share: one instance per run, created on first use.
// Assigning a field a different value (text, numbers and flags by value, objects and lists by
// identity) stores it and then tells the field's observers at once: its Qt signal and a
// "propertyChange" notice with the field's name, old and new value. Assigning the value held
// tells nobody. Lists tell their own observers when appended to.
class Model : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("View.h")
    Q_MOC_INCLUDE("ViewNavigator.h")
    Q_PROPERTY(QString tablet READ tablet WRITE setTablet NOTIFY tabletChanged)
    Q_PROPERTY(QString os READ os WRITE setOs NOTIFY osChanged)
    Q_PROPERTY(QString orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(QVariant runtimeDPI READ runtimeDPIVariant NOTIFY runtimeDPIChanged)
    Q_PROPERTY(Map *map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(QString appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(ObservableList *selectedAttributes READ selectedAttributes WRITE
                   setSelectedAttributes NOTIFY selectedAttributesChanged)
    Q_PROPERTY(ViewNavigator *leftNav READ leftNav WRITE setLeftNav NOTIFY leftNavChanged)
    Q_PROPERTY(ViewNavigator *rightNav READ rightNav WRITE setRightNav NOTIFY rightNavChanged)
    Q_PROPERTY(QString reid READ reid WRITE setReid NOTIFY reidChanged)
    Q_PROPERTY(bool busyVisible READ busyVisible WRITE setBusyVisible NOTIFY busyVisibleChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY pinChanged)
    Q_PROPERTY(View *mapView READ mapView WRITE setMapView NOTIFY mapViewChanged)
    Q_PROPERTY(View *searchView READ searchView WRITE setSearchView NOTIFY searchViewChanged)
    Q_PROPERTY(Graphic *selectedGraphic READ selectedGraphic WRITE setSelectedGraphic NOTIFY
                   selectedGraphicChanged)
    Q_PROPERTY(ObservableList *deeds READ deeds WRITE setDeeds NOTIFY deedsChanged)
    Q_PROPERTY(ObservableList *photos READ photos WRITE setPhotos NOTIFY photosChanged)
    Q_PROPERTY(ObservableList *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QJsonObject layersJson READ layersJsonObject NOTIFY layersJsonChanged)
    Q_PROPERTY(bool layersLoaded READ layersLoaded WRITE setLayersLoaded NOTIFY layersLoadedChanged)
    Q_PROPERTY(bool baseMapOn READ baseMapOn WRITE setBaseMapOn NOTIFY baseMapOnChanged)
    Q_PROPERTY(Layer *selectedAerial READ selectedAerial WRITE setSelectedAerial NOTIFY
                   selectedAerialChanged)
    Q_PROPERTY(ObservableList *idResults READ idResults WRITE setIdResults NOTIFY idResultsChanged)
    Q_PROPERTY(GraphicsLayer *propGl READ propGl WRITE setPropGl NOTIFY propGlChanged)
    Q_PROPERTY(GraphicsLayer *gpsGl READ gpsGl WRITE setGpsGl NOTIFY gpsGlChanged)
    Q_PROPERTY(Graphic *gpsGraphic READ gpsGraphic WRITE setGpsGraphic NOTIFY gpsGraphicChanged)
    Q_PROPERTY(Graphic *gpsBuffGraphic READ gpsBuffGraphic WRITE setGpsBuffGraphic NOTIFY
                   gpsBuffGraphicChanged)
    Q_PROPERTY(bool gpsOn READ gpsOn WRITE setGpsOn NOTIFY gpsOnChanged)
    Q_PROPERTY(bool lastSearchClick READ lastSearchClick WRITE setLastSearchClick NOTIFY
                   lastSearchClickChanged)
    Q_PROPERTY(ObservableList *resultAttributes READ resultAttributes WRITE setResultAttributes
                   NOTIFY resultAttributesChanged)
    Q_PROPERTY(ObservableList *mapLayers READ mapLayers WRITE setMapLayers NOTIFY mapLayersChanged)
    Q_PROPERTY(Extent mapExtent READ mapExtent CONSTANT)
public:
    static inline const QString kPropertyChange = QStringLiteral("propertyChange");

    static Model *getInstance();
    static Model *create(QQmlEngine *, QJSEngine *);
    // Tests only: a new instance with the initial values (each test run is one "run").
    static void resetInstanceForTesting();

    // The observer interface, handed to the private notifier.
    int addObserver(const QString &kind, Notifier::Observer observer);
    void removeObserver(int id);
    void dispatch(const ChangeNotice &notice);
    bool hasObserver(const QString &kind) const;

    // device class: "TABLET" or "PHONE"
    QString tablet() const { return m_tablet; }
    void setTablet(const QString &value);
    // "IOS" or "ANDROID"; empty on any other system
    QString os() const { return m_os; }
    void setOs(const QString &value);
    // "LANDSCAPE" or "PORTRAIT"
    QString orientation() const { return m_orientation; }
    void setOrientation(const QString &value);
    // the app's density class, 160, 240 or 320; unset until start-up
    std::optional<int> runtimeDPI() const { return m_runtimeDPI; }
    QVariant runtimeDPIVariant() const;
    void setRuntimeDPI(int value);
    // the map of the map screen
    Map *map() const { return m_map; }
    void setMap(Map *value);
    // name of the current device state; unset until start-up
    QString appState() const { return m_appState; }
    void setAppState(const QString &value);
    // rows of the details screen, each {field, value}
    ObservableList *selectedAttributes() const { return m_selectedAttributes; }
    void setSelectedAttributes(ObservableList *value);
    // the left (upper) pane of the tablet layout
    ViewNavigator *leftNav() const { return m_leftNav; }
    void setLeftNav(ViewNavigator *value);
    // the right (lower) pane: the map screen and the web pages over it
    ViewNavigator *rightNav() const { return m_rightNav; }
    void setRightNav(ViewNavigator *value);
    // REID of the account shown
    QString reid() const { return m_reid; }
    void setReid(const QString &value);
    // the busy indicator is shown while true
    bool busyVisible() const { return m_busyVisible; }
    void setBusyVisible(bool value);
    // PIN of the account shown
    QString pin() const { return m_pin; }
    void setPin(const QString &value);
    // the map screen (a MapView)
    View *mapView() const { return m_mapView; }
    void setMapView(View *value);
    // the search form (a SearchView), the one created last
    View *searchView() const { return m_searchView; }
    void setSearchView(View *value);
    // the highlighted parcel (a Graphic), with PIN_NUM
    Graphic *selectedGraphic() const { return m_selectedGraphic; }
    void setSelectedGraphic(Graphic *value);
    // Deed records of the account shown
    ObservableList *deeds() const { return m_deeds; }
    void setDeeds(ObservableList *value);
    // photo items of the account shown, a placeholder first
    ObservableList *photos() const { return m_photos; }
    void setPhotos(ObservableList *value);
    // rows of the services screen, each {label, type, url}
    ObservableList *services() const { return m_services; }
    void setServices(ObservableList *value);
    // the decoded layer configuration; unset until it arrived
    const std::optional<QJsonObject> &layersJson() const { return m_layersJson; }
    QJsonObject layersJsonObject() const { return m_layersJson.value_or(QJsonObject()); }
    void setLayersJson(const QJsonObject &value);
    // the layer configuration has been requested in this run; never cleared
    bool layersLoaded() const { return m_layersLoaded; }
    void setLayersLoaded(bool value);
    // the base map, rather than aerial imagery, is shown
    bool baseMapOn() const { return m_baseMapOn; }
    void setBaseMapOn(bool value);
    // the aerial imagery layer shown (a TiledMapServiceLayer)
    Layer *selectedAerial() const { return m_selectedAerial; }
    void setSelectedAerial(Layer *value);
    // identify results of the last tap, each {name, feature, display, url, id}
    ObservableList *idResults() const { return m_idResults; }
    void setIdResults(ObservableList *value);
    // graphics layer of the parcel highlight
    GraphicsLayer *propGl() const { return m_propGl; }
    void setPropGl(GraphicsLayer *value);
    // topmost graphics layer: GPS marker and accuracy circle
    GraphicsLayer *gpsGl() const { return m_gpsGl; }
    void setGpsGl(GraphicsLayer *value);
    // the GPS position marker
    Graphic *gpsGraphic() const { return m_gpsGraphic; }
    void setGpsGraphic(Graphic *value);
    // the GPS accuracy circle
    Graphic *gpsBuffGraphic() const { return m_gpsBuffGraphic; }
    void setGpsBuffGraphic(Graphic *value);
    // the user has switched GPS on
    bool gpsOn() const { return m_gpsOn; }
    void setGpsOn(bool value);
    // the last account search came from a tap on the map
    bool lastSearchClick() const { return m_lastSearchClick; }
    void setLastSearchClick(bool value);
    // ReaAccount records found by the last search
    ObservableList *resultAttributes() const { return m_resultAttributes; }
    void setResultAttributes(ObservableList *value);
    // the map's layers bottom first; only appended to
    ObservableList *mapLayers() const { return m_mapLayers; }
    void setMapLayers(ObservableList *value);
    // the map's initial extent in state-plane feet, spatial reference 2264; never written
    Extent mapExtent() const { return m_mapExtent; }
    static constexpr int kMapExtentWkid = 2264;

signals:
    void tabletChanged();
    void osChanged();
    void orientationChanged();
    void runtimeDPIChanged();
    void mapChanged();
    void appStateChanged();
    void selectedAttributesChanged();
    void leftNavChanged();
    void rightNavChanged();
    void reidChanged();
    void busyVisibleChanged();
    void pinChanged();
    void mapViewChanged();
    void searchViewChanged();
    void selectedGraphicChanged();
    void deedsChanged();
    void photosChanged();
    void servicesChanged();
    void layersJsonChanged();
    void layersLoadedChanged();
    void baseMapOnChanged();
    void selectedAerialChanged();
    void idResultsChanged();
    void propGlChanged();
    void gpsGlChanged();
    void gpsGraphicChanged();
    void gpsBuffGraphicChanged();
    void gpsOnChanged();
    void lastSearchClickChanged();
    void resultAttributesChanged();
    void mapLayersChanged();

private:
    Model();
    template <class Field, class Value>
    void update(Field &field, const Value &value, void (Model::*changed)(), const char *name);

    std::unique_ptr<Notifier> m_notifier;
    QString m_tablet = QStringLiteral("");
    QString m_os = QStringLiteral("");
    QString m_orientation = QStringLiteral("");
    std::optional<int> m_runtimeDPI;
    QPointer<Map> m_map;
    QString m_appState;
    QPointer<ObservableList> m_selectedAttributes;
    QPointer<ViewNavigator> m_leftNav;
    QPointer<ViewNavigator> m_rightNav;
    QString m_reid = QStringLiteral("");
    bool m_busyVisible = false;
    QString m_pin = QStringLiteral("");
    QPointer<View> m_mapView;
    QPointer<View> m_searchView;
    QPointer<Graphic> m_selectedGraphic;
    QPointer<ObservableList> m_deeds;
    QPointer<ObservableList> m_photos;
    QPointer<ObservableList> m_services;
    std::optional<QJsonObject> m_layersJson;
    bool m_layersLoaded = false;
    bool m_baseMapOn = true;
    QPointer<Layer> m_selectedAerial;
    QPointer<ObservableList> m_idResults;
    QPointer<GraphicsLayer> m_propGl;
    QPointer<GraphicsLayer> m_gpsGl;
    QPointer<Graphic> m_gpsGraphic;
    QPointer<Graphic> m_gpsBuffGraphic;
    bool m_gpsOn = false;
    bool m_lastSearchClick = false;
    QPointer<ObservableList> m_resultAttributes;
    QPointer<ObservableList> m_mapLayers;
    const Extent m_mapExtent{1994600, 637200, 2228500, 854500, SpatialReference(kMapExtentWkid)};
};
