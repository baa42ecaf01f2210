#pragma once

#include "Callout.h"
#include "FeatureSet.h"
#include "Geometry.h"
#include "IdentifyContent.h"
#include "IdentifyResult.h"
#include "LayerConfig.h"
#include "LayerList.h"
#include "MapPoint.h"
#include "Model.h"
#include "OptionsModel.h"
#include "Query.h"
#include "View.h"
#include "ViewNavigator.h"

#include <QJsonObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class GpsTracker;
class Layer;
class Map;
class MapBuilder;
class Timer;
struct TaskError;

// The map screen: the map (built by MapBuilder), the option lists with their map-click tools,
// the parcel selection, identify and street imagery, and GPS tracking (by GpsTracker) that
// pauses while the app is in the background. On tablets the right pane's screen,
// on phones one screen of the stack (every push makes a new one; all show Model.mapLayers).
class MapView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Map.h")
    Q_PROPERTY(Callout *searchCallout READ searchCallout CONSTANT)
    Q_PROPERTY(Callout *optionsCallout READ optionsCallout CONSTANT)
    Q_PROPERTY(Callout *mapToolsCallout READ mapToolsCallout CONSTANT)
    Q_PROPERTY(Callout *layersCallout READ layersCallout CONSTANT)
    Q_PROPERTY(Callout *baseMapsCallout READ baseMapsCallout CONSTANT)
    Q_PROPERTY(OptionsModel *optionsArray READ optionsArray CONSTANT)
    Q_PROPERTY(OptionsModel *mapToolsArray READ mapToolsArray CONSTANT)
    Q_PROPERTY(QString armedTool READ armedTool NOTIFY armedToolChanged)
    // The look hands over where the map goes and the drop-downs' panels.
    Q_PROPERTY(QQuickItem *mapArea MEMBER m_mapArea)
    Q_PROPERTY(QQuickItem *optionsPanel MEMBER m_optionsPanel)
    Q_PROPERTY(QQuickItem *mapToolsPanel MEMBER m_mapToolsPanel)
    Q_PROPERTY(QQuickItem *layersPanel MEMBER m_layersPanel)
    Q_PROPERTY(QQuickItem *layersNavArea MEMBER m_layersNavArea)

public:
    Q_INVOKABLE explicit MapView(QQuickItem *parent = nullptr);
    ~MapView() override;

    // Builds Model.mapLayers from the decoded layer configuration (see MapBuilder).
    Q_INVOKABLE void CreateMap(const QJsonObject &config);
    // Selects the parcel of Model.pin; the reply arrives later.
    Q_INVOKABLE void executeQuery();

    // The tablet search drop-down, holding the search form.
    Callout *searchCallout() const { return m_searchCallout; }
    Callout *optionsCallout() const { return m_optionsCallout; }
    Callout *mapToolsCallout() const { return m_mapToolsCallout; }
    Callout *layersCallout() const { return m_layersCallout; }
    Callout *baseMapsCallout() const { return m_baseMapsCallout; }
    OptionsModel *optionsArray() const { return m_optionsArray; }
    OptionsModel *mapToolsArray() const { return m_mapToolsArray; }
    // The map-click tool that acts on a tap ("Select Property", "Identify", "Streetview"), or
    // empty.
    QString armedTool() const { return m_armedTool; }
    Map *map() const { return m_map; }
    // The tablet layers panel's own navigator; its layers screen is made at the first opening.
    ViewNavigator *layersVn() const { return m_layersVn; }

    // One handler for both option lists: list is optionsArray or mapToolsArray.
    Q_INVOKABLE void optionsList_changeHandler(OptionsModel *list, int row);
    Q_INVOKABLE void backButton_clickHandler();
    Q_INVOKABLE void searchButton_clickHandler();
    Q_INVOKABLE void layersButton_clickHandler();
    Q_INVOKABLE void layersBackButton_clickHandler();

    void turnGpsOn();
    void turnGpsOff();
    void gpsButton_clickHandler();
    // Finishes a build that an earlier map screen began.
    MapBuilder *mapBuilder() const { return m_builder; }

    // ---- Identify ----
    // Arms the identify tap (the other map-click tools go off).
    Q_INVOKABLE void identifyButton_clickHandler();
    // A new identify at the tapped point: one request per loaded, visible dynamic layer.
    void mapIdentifyClick(const MapPoint &point);
    // The tablet's identify panel in the map's info window, once a tap has shown results.
    IdentifyContent *identifyContent() const { return m_identifyContent; }
    // ---- Street imagery ----
    // Arms the street-imagery tap; the option lists have made "Streetview" the chosen tool.
    Q_INVOKABLE void streetviewButton_clickHandler();
    // Whether a tap now looks for a panorama (false while a lookup runs).
    bool streetviewArmed() const { return m_streetviewArmed; }
    void mapStreetviewClick(const MapPoint &point);
    void projectComplete(const QList<Geometry> &geometries);
    void googleComplete(const QByteArray &reply);
    // The viewer page of a panorama on the street-imagery host, over https.
    static QString streetViewerAddress(const QUrl &host, const QString &lat, const QString &lng,
                                       const QString &panoId);
    // ---- end of street imagery ----

signals:
    void armedToolChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;
    void deactivated() override;

private:
    void registerWithModel();
    void mirrorLayers(int first, int count);

    void map_clickHandler(const MapPoint &point);
    void runParcelQuery(const Query &query, bool tapped);
    void qt_executeCompleteHandler(const FeatureSet &features, bool tapped);

    void identifyComplete(quint64 tap, const QUrl &url, const QList<IdentifyResult> &results);
    void identifyFault(quint64 tap, const QUrl &url, const TaskError &error);
    void countIdentifyAnswer();
    void reportIdentifyResults();

    void placeMap();
    void setUpPanels();
    void setArmedTool(const QString &tool);

    void startWatchingApp();
    void stopWatchingApp();
    void app_activeChangeHandler(bool active);
    void backgroundTimer_timerHandler();
    bool isOnStage() const;
    double stageHeight() const;

    Callout *m_searchCallout;
    Callout *m_optionsCallout;
    Callout *m_mapToolsCallout;
    Callout *m_layersCallout;
    Callout *m_baseMapsCallout;
    OptionsModel *m_optionsArray;
    OptionsModel *m_mapToolsArray;
    QString m_armedTool;

    Map *m_map;
    LayerList *m_layers;
    // The run's shared state, watched: this screen's map may outlive it only in tests that
    // start a new run, and must not touch it then.
    QPointer<Model> m_model;
    QPointer<ViewNavigator> m_layersVn;
    QQuickItem *m_mapArea = nullptr;
    QQuickItem *m_optionsPanel = nullptr;
    QQuickItem *m_mapToolsPanel = nullptr;
    QQuickItem *m_layersPanel = nullptr;
    QQuickItem *m_layersNavArea = nullptr;

    MapBuilder *m_builder;
    GpsTracker *m_gps;

    bool m_watchingApp = false;
    bool m_stoppedInBackground = false;
    double m_stageHeightAtDeactivate = 0;
    Timer *m_backgroundTimer = nullptr;

    // The identify of the latest tap; answers carrying an older tap number are ignored.
    struct IdentifyTap
    {
        quint64 tap = 0;
        int sent = 0;
        int answered = 0;
        MapPoint point;
        QVariantList results;
    };
    IdentifyTap m_identify;
    QPointer<IdentifyContent> m_identifyContent;
    QPointer<QQuickItem> m_identifyClose;

    bool m_streetviewArmed = false;
};
