/*
 * Runs the map screen: it shows the run's shared layers, answers taps with the armed tool and
 * switches the GPS off when the screen is left. created() places the map and panels, mirrors
 * Model's layer list and registers the screen; activated() registers it again, so that the screen
 * last activated is the one Model knows. Parcel, identify and street imagery taps start
 * asynchronous requests whose replies come back to handlers here. Results that other screens need,
 * such as the selected parcel and the identify list, travel through Model.
 */
#include "MapView.h"

#include "CountyGps.h"
#include "DynamicMapServiceLayer.h"
#include "GeometryService.h"
#include "GpsTracker.h"
#include "Graphic.h"
#include "GraphicsLayer.h"
#include "IdentifyContent.h"
#include "IdentifyTask.h"
#include "InfoWindow.h"
#include "LayerList.h"
#include "Map.h"
#include "MapBuilder.h"
#include "MobileAlert.h"
#include "Model.h"
#include "ObservableList.h"
#include "Platform.h"
#include "QueryTask.h"
#include "Scheduler.h"
#include "SearchClauses.h"
#include "SearchView.h"
#include "ServerAddresses.h"
#include "Units.h"
#include "ViewContext.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "ViewsLogging.h"
#include "WebPageOpener.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWindow>

TALVO_REGISTER_VIEW(MapView)

namespace {

const SpatialReference kStatePlane(CountyGps::wkid);
constexpr int kBackgroundDelayMs = 1000;
constexpr int kPointLevel = 10;

std::shared_ptr<const Symbol> highlightSymbol()
{
    static const auto symbol = MapBuilder::outlineSymbol(0xFF0000, 3);
    return symbol;
}

// Icons follow the app's density class, as every icon of the app does.
QUrl optionIcon(const QString &label)
{
    static const QHash<QString, QString> pictures{
        {OptionsModel::selectProperty, QStringLiteral("select")},
        {OptionsModel::identify, QStringLiteral("identify")},
        {OptionsModel::streetview, QStringLiteral("streetview")},
        {OptionsModel::toggleGps, QStringLiteral("gps")},
        {OptionsModel::layers, QStringLiteral("layers")},
        {OptionsModel::changeMap, QStringLiteral("maps")},
    };
    // An unknown density counts as 160; the constructor's connection sets the icons again once the
    // density arrives.
    const int density = Model::getInstance()->runtimeDPI().value_or(160);
    return QUrl(Units::pictureFor(pictures.value(label), density));
}

QList<OptionItem> optionItems(const QStringList &labels)
{
    QList<OptionItem> items;
    for (const QString &label : labels)
        items.append({label, optionIcon(label), false});
    return items;
}

// Keeps item the size of its parent item.
void fillParent(QQuickItem *item)
{
    // The host is read once, so item needs its parent before this call, and a later change of
    // parent is not followed. The connections end with item or host.
    QQuickItem *host = item->parentItem();
    auto fit = [item, host] { item->setSize(host->size()); };
    QObject::connect(host, &QQuickItem::widthChanged, item, fit);
    QObject::connect(host, &QQuickItem::heightChanged, item, fit);
    fit();
}

} // namespace

MapView::MapView(QQuickItem *parent)
    : View(parent), m_searchCallout(new Callout(this)), m_optionsCallout(new Callout(this)),
      m_mapToolsCallout(new Callout(this)), m_layersCallout(new Callout(this)),
      m_baseMapsCallout(new Callout(this)),
      m_optionsArray(
          new OptionsModel(optionItems({OptionsModel::selectProperty, OptionsModel::identify,
                                        OptionsModel::streetview, OptionsModel::toggleGps,
                                        OptionsModel::layers, OptionsModel::changeMap}),
                           this)),
      m_mapToolsArray(
          new OptionsModel(optionItems({OptionsModel::selectProperty, OptionsModel::identify,
                                        OptionsModel::streetview, OptionsModel::toggleGps}),
                           this)),
      m_map(new Map(this)), m_layers(new LayerList(this)), m_model(Model::getInstance()),
      m_builder(new MapBuilder(m_map, this)), m_gps(new GpsTracker(m_map, this))
{
    m_searchCallout->setViewClass(QStringLiteral("SearchView"));
    m_searchCallout->setContentWidth(380);
    m_searchCallout->setContentHeight(460);
    m_baseMapsCallout->setViewClass(QStringLiteral("BaseMapsView"));
    m_baseMapsCallout->setContentWidth(320);
    m_baseMapsCallout->setContentHeight(360);
    m_map->setLayers(m_layers);
    // The map must not draw over the other pane.
    m_map->setClip(true);
    connect(m_map, &Map::mapClicked, this, &MapView::map_clickHandler);
    // A screen made before the density is known (the tablet's map screen) takes it once known.
    connect(m_model, &Model::runtimeDPIChanged, this, [this] {
        for (OptionsModel *list : {m_optionsArray, m_mapToolsArray}) {
            for (int row = 0; row < list->rowCount(); ++row)
                list->setIcon(row, optionIcon(list->at(row).label));
        }
    });
    connect(m_gps, &GpsTracker::outsideCounty, this, [this] {
        auto *alert = new MobileAlert(this);
        alert->setMessage(QStringLiteral("You are located outside of Tarv County."));
        alert->show(this, true, QStringLiteral("Outside County"));
    });
    connect(m_map, &Map::loadedChanged, this, [this] {
        if (m_model && m_map->isLoaded())
            m_model->setMap(m_map);
    });
}

MapView::~MapView()
{
    // Another map screen may have registered its map since; that one must stay.
    if (m_model && m_model->map() == m_map)
        m_model->setMap(nullptr);
    // Popped before the base layer loaded: the run's list must not stay at the base layer.
    m_builder->passOnBuild();
}

// ---- Creation and the layer list ----

void MapView::created()
{
    setTitle(isTablet() ? QStringLiteral("TALVO Mobile") : QStringLiteral("Map"));
    placeMap();
    setUpPanels();
    m_backgroundTimer = platform()->scheduler->createTimer(this);
    m_backgroundTimer->setSingleShot(true);
    connect(m_backgroundTimer, &Timer::timeout, this, &MapView::backgroundTimer_timerHandler);

    Model *model = Model::getInstance();
    // This screen shows the one list of the run: the layers built so far and every one
    // appended later.
    ObservableList *mapLayers = model->mapLayers();
    // The list may already be filled by an earlier map screen, so its present rows are copied
    // first and the connection takes over from there.
    mirrorLayers(0, mapLayers->count());
    connect(mapLayers, &ObservableList::appended, this, &MapView::mirrorLayers);

    // Comes last because it may start the build, which appends the base layer at once; the
    // connection above has to exist by then for the map to receive it.
    registerWithModel();
}

// The map screen that shows is the one other screens reach through Model; a configuration that
// came while none was registered is built now.
void MapView::registerWithModel()
{
    Model *model = Model::getInstance();
    model->setMapView(this);
    model->setMap(m_map);
    if (model->mapLayers()->isEmpty() && model->layersJson())
        CreateMap(*model->layersJson());
}

void MapView::placeMap()
{
    m_map->setParentItem(m_mapArea ? m_mapArea : this);
    fillParent(m_map);
}

void MapView::setUpPanels()
{
    auto hold = [](Callout *callout, QQuickItem *item) {
        // The callout takes the panel's implicit size as it is now; a later change of that size is
        // not followed.
        callout->setContentItem(item);
        callout->setContentWidth(item->implicitWidth());
        callout->setContentHeight(item->implicitHeight());
    };
    if (m_optionsPanel)
        hold(m_optionsCallout, m_optionsPanel);
    if (m_mapToolsPanel)
        hold(m_mapToolsCallout, m_mapToolsPanel);
    // Without a layers panel there is no layers navigator, which is why the layers handlers test
    // m_layersVn.
    if (!m_layersPanel)
        return;
    hold(m_layersCallout, m_layersPanel);
    m_layersVn = new ViewNavigator(m_layersNavArea ? m_layersNavArea : m_layersPanel);
    fillParent(m_layersVn);
    m_layersVn->setContext(context());
}

void MapView::mirrorLayers(int first, int count)
{
    const ObservableList *mapLayers = Model::getInstance()->mapLayers();
    // After an append of 3 to a list of 2, first is 2 and count is 3, so rows 2 to 4 are copied. A
    // row that is not a Layer is skipped.
    for (int i = first; i < first + count; ++i) {
        if (auto *layer = qobject_cast<Layer *>(mapLayers->valueAt<QObject *>(i)))
            m_layers->append(layer);
    }
}

void MapView::CreateMap(const QJsonObject &config)
{
    m_builder->build(config, platform()->network);
}

// ---- Activation ----

void MapView::activated(bool returnedByPop)
{
    Model *model = Model::getInstance();
    registerWithModel();
    // GPS resumes only if its flag is still set and no parcel is selected. Otherwise the flag is
    // cleared as well, so that Model does not claim a GPS that is off.
    if (model->gpsOn() && model->pin().isEmpty())
        turnGpsOn();
    else
        model->setGpsOn(false);
    startWatchingApp();
    // Coming back by a pop keeps the outline and extent already on the map, so the parcel is not
    // fetched again.
    if (!model->pin().isEmpty() && !returnedByPop)
        executeQuery();

    const QVariant point = handOver().value(QStringLiteral("point"));
    if (point.isValid()) {
        // The point may arrive as a MapPoint with its own spatial reference or as a plain point,
        // which is read as state plane coordinates.
        MapPoint center;
        if (point.canConvert<MapPoint>())
            center = point.value<MapPoint>();
        else
            center = MapPoint(point.toPointF().x(), point.toPointF().y(), kStatePlane);
        m_map->centerAt(center);
        m_map->setLevel(kPointLevel);
        // Used up here, or each return to this screen would centre on it again.
        removeHandOver(QStringLiteral("point"));
    }
}

void MapView::deactivated()
{
    stopWatchingApp();
    // Model.gpsOn is left as it is, which lets activated() turn the GPS on again.
    turnGpsOff();
}

// ---- Controls ----

void MapView::optionsList_changeHandler(OptionsModel *list, int row)
{
    if (!list || row < 0 || row >= list->rowCount())
        return;
    (list == m_optionsArray ? m_optionsCallout : m_mapToolsCallout)->close();
    const QString label = list->at(row).label;
    if (OptionsModel::isMapClickTool(label)) {
        // chooseTool() decides which tool is armed now, and its answer is used rather than the
        // tapped label.
        const QString tool = list->chooseTool(row);
        if (tool == OptionsModel::identify)
            identifyButton_clickHandler();
        else
            setArmedTool(tool);
        // Choosing street imagery also readies it for one tap; the two states are separate because
        // a lookup under way suspends taps while the tool stays armed.
        if (m_armedTool == OptionsModel::streetview)
            streetviewButton_clickHandler();
    } else if (label == OptionsModel::toggleGps) {
        gpsButton_clickHandler();
    } else if (label == OptionsModel::layers) {
        if (navigator())
            navigator()->pushView(QStringLiteral("LayersView"));
    } else if (label == OptionsModel::changeMap) {
        if (navigator())
            navigator()->pushView(QStringLiteral("BaseMapsView"));
    }
}

void MapView::setArmedTool(const QString &tool)
{
    if (m_armedTool == tool)
        return;
    m_armedTool = tool;
    emit armedToolChanged();
}

void MapView::backButton_clickHandler()
{
    if (!navigator())
        return;
    // The way back pushes a screen with a slide to the right instead of popping this one. A
    // missing or unknown "from" does nothing.
    const QString from = handOver().value(QStringLiteral("from")).toString();
    if (from == QLatin1String("search"))
        navigator()->pushView(QStringLiteral("SearchView"), {}, ViewNavigator::SlideRight);
    else if (from == QLatin1String("info"))
        navigator()->pushView(QStringLiteral("PropertyInfoView"), {}, ViewNavigator::SlideRight);
}

void MapView::searchButton_clickHandler()
{
    if (navigator())
        navigator()->pushView(QStringLiteral("SearchView"));
}

void MapView::layersButton_clickHandler()
{
    // The layers screen is made at the first opening, as drop-down contents are: by then the
    // map has its layers, which a tablet's layers screen lists once.
    if (m_layersVn && m_layersVn->length() == 0)
        m_layersVn->setFirstView(QStringLiteral("LayersView"));
    m_layersCallout->open();
}

void MapView::layersBackButton_clickHandler()
{
    if (m_layersVn)
        m_layersVn->popView();
}

// ---- Parcel selection ----

void MapView::executeQuery()
{
    Query query;
    query.where = QStringLiteral("PIN_NUM = ") + SearchClauses::quoted(Model::getInstance()->pin());
    // Not a tap: the pin is already known, so the reply outlines and shows the parcel without
    // starting a search.
    runParcelQuery(query, false);
}

void MapView::map_clickHandler(const MapPoint &point)
{
    if (m_armedTool == OptionsModel::identify) {
        mapIdentifyClick(point);
        return;
    }
    if (m_armedTool == OptionsModel::streetview) {
        // While a lookup is under way the tap is swallowed; it must not fall through to the parcel
        // query.
        if (m_streetviewArmed)
            mapStreetviewClick(point);
        return;
    }
    if (m_armedTool != OptionsModel::selectProperty)
        return;
    Query query;
    query.geometry = MapPoint(point.x(), point.y(), kStatePlane);
    runParcelQuery(query, true);
}

void MapView::runParcelQuery(const Query &base, bool tapped)
{
    Query query = base;
    query.outFields = {QStringLiteral("*")};
    query.returnGeometry = true;
    query.outSpatialReference = kStatePlane;
    const QUrl layer = ServerAddresses::parcelLayer(platform()->settings);
    // The task is a child of the screen and also goes when its pending result is destroyed, so it
    // is released whether the reply or the end of the screen comes first.
    auto *task = new QueryTask(layer, platform()->network, this);
    Pending<FeatureSet> *pending = task->execute(query);
    // Each reply is handled as the kind of request that it answers; a failure changes nothing.
    connect(pending, &PendingResult::completed, this,
            [this, pending, tapped] { qt_executeCompleteHandler(pending->result(), tapped); });
    connect(pending, &QObject::destroyed, task, &QObject::deleteLater);
}

void MapView::qt_executeCompleteHandler(const FeatureSet &features, bool tapped)
{
    Model *model = Model::getInstance();
    // Null until the builder has made its graphics layers; a reply before that is dropped.
    GraphicsLayer *propGl = model->propGl();
    if (!propGl)
        return;
    // Cleared before the test, so that a query that finds nothing removes the old outline.
    propGl->clear();
    if (features.features.isEmpty())
        return;
    const Feature &parcel = features.features.first();

    // The selection is owned by the highlight layer and lives while it is Model's selected
    // parcel: clearing the layer must not take Model.selectedGraphic with it.
    auto *selected = new Graphic(parcel.geometry, parcel.attributes, highlightSymbol(), propGl);
    QObject *previous = model->selectedGraphic();
    // Model is switched to the new graphic before the old one is scheduled for deletion. Only a
    // graphic parented to propGl is deleted here; another parent keeps its own.
    model->setSelectedGraphic(selected);
    if (previous && previous->parent() == propGl)
        previous->deleteLater();
    // The empty deleter leaves ownership with propGl as the parent object; with a normal one,
    // clearing the layer could delete the graphic that Model still points to.
    propGl->add(std::shared_ptr<Graphic>(selected, [](Graphic *) {}));

    const Extent parcelExtent = parcel.geometry.extent();
    m_map->setExtent(parcelExtent);
    // The map may settle on an extent smaller than the one asked for. With a parcel 900 wide and
    // 800 shown, the level drops by one to bring more into view; an invalid extent skips the test.
    const Extent shown = m_map->extent();
    if (shown.isValid() &&
        (parcelExtent.width() > shown.width() || parcelExtent.height() > shown.height()))
        m_map->setLevel(m_map->level() - 1);

    // Only a tapped parcel is searched; with no search form registered it is only outlined.
    if (tapped) {
        if (auto *search = qobject_cast<SearchView *>(model->searchView()))
            search->pinSearch(parcel.attributes.value(QStringLiteral("PIN_NUM")).toString(), true);
    }
}

// ---- Identify ----

void MapView::identifyButton_clickHandler()
{
    setArmedTool(OptionsModel::identify);
}

void MapView::mapIdentifyClick(const MapPoint &tapped)
{
    // Every tap starts a fresh record under a new number, even when no layer turns out to be
    // eligible, so answers still on their way for tap 4 are ignored once tap 5 has begun.
    m_identify = IdentifyTap{m_identify.tap + 1, 0, 0, {}, {}};
    const quint64 tap = m_identify.tap;

    QList<DynamicMapServiceLayer *> layers;
    for (Layer *layer : m_layers->layers()) {
        auto *dynamic = qobject_cast<DynamicMapServiceLayer *>(layer);
        if (dynamic && dynamic->isLoaded() && dynamic->isVisible())
            layers.append(dynamic);
    }
    if (layers.isEmpty())
        return;

    const MapPoint point(tapped.x(), tapped.y(), kStatePlane);
    m_identify.point = point;
    // Set before the first request goes out, so that an early answer is counted against the full
    // number.
    m_identify.sent = int(layers.size());
    for (DynamicMapServiceLayer *layer : layers) {
        IdentifyParameters parameters;
        parameters.geometry = point;
        parameters.spatialReference = kStatePlane;
        // The extent and the image size together tell the service the map's scale, which it needs
        // for a tolerance given in pixels: 4000 units across 800 pixels make 5 units a pixel, so a
        // tolerance of 5 reaches 25 units.
        parameters.mapExtent = m_map->extent();
        parameters.imageSize = QSize(qRound(m_map->width()), qRound(m_map->height()));
        parameters.dpi = 96;
        parameters.layerOption = IdentifyParameters::LayerOption::Visible;
        if (layer->hasVisibleLayers())
            parameters.layerIds = layer->visibleLayers();
        parameters.tolerance = 5;
        parameters.returnGeometry = false;

        const QUrl url = layer->url();
        auto *task = new IdentifyTask(url, platform()->network, this);
        Pending<QList<IdentifyResult>> *pending = task->execute(parameters);
        connect(pending, &QObject::destroyed, task, &QObject::deleteLater);
        connect(pending, &PendingResult::completed, this,
                [this, pending, tap, url] { identifyComplete(tap, url, pending->result()); });
        connect(pending, &PendingResult::failed, this,
                [this, tap, url](const TaskError &error) { identifyFault(tap, url, error); });
    }
}

void MapView::identifyComplete(quint64 tap, const QUrl &url, const QList<IdentifyResult> &results)
{
    if (tap != m_identify.tap)
        return;
    for (const IdentifyResult &r : results) {
        // Rows have the form that IdentifyContent::start() takes. They are added as replies
        // arrive, so layers appear in the order of their answers, not of the map.
        m_identify.results.append(QVariantMap{
            {QStringLiteral("name"), r.layerName},
            {QStringLiteral("feature"),
             QVariantMap{{QStringLiteral("attributes"), r.feature.attributes}}},
            {QStringLiteral("display"), r.displayFieldName},
            {QStringLiteral("url"), url.toString()},
            {QStringLiteral("id"), r.layerId},
        });
    }
    countIdentifyAnswer();
}

void MapView::identifyFault(quint64 tap, const QUrl &url, const TaskError &error)
{
    qCDebug(lcViews) << "identify at" << url << "failed:" << error.message;
    // A failure counts as an answer, or one failing layer would hold back the results of the
    // others.
    if (tap == m_identify.tap)
        countIdentifyAnswer();
}

void MapView::countIdentifyAnswer()
{
    // With 3 requests sent, 2 replies and 1 failure reach 3 and the report follows once.
    if (++m_identify.answered == m_identify.sent)
        reportIdentifyResults();
}

void MapView::reportIdentifyResults()
{
    Model *model = Model::getInstance();
    ObservableList *previous = model->idResults();
    // Replaced even when nothing was found, so Model does not keep the results of an earlier tap.
    // It must also be done before the phone's screen opens, because that screen reads the list
    // from Model.
    model->setIdResults(new ObservableList(m_identify.results, model));
    if (previous && previous->parent() == model)
        previous->deleteLater();
    if (m_identify.results.isEmpty())
        return;

    if (!isTablet()) {
        if (navigator())
            navigator()->pushView(QStringLiteral("IdentifyView"));
        return;
    }
    InfoWindow *window = m_map->infoWindow();
    window->setBackgroundColor(Qt::black);
    window->setBackgroundAlpha(0.7);
    window->setLabelColor(Qt::white);
    window->setContentMaxHeight(250);
    window->setContentMinWidth(300);
    // Made once and kept for later reports; if making it fails, the next report tries again.
    if (!m_identifyClose) {
        m_identifyClose = context()->createItem(
            QUrl(QStringLiteral("qrc:/qt/qml/Talvo/CustomCloseButton.qml")), window);
        if (m_identifyClose)
            window->setCloseButton(m_identifyClose);
    }
    // Each report shows a new panel at its first result.
    auto *panel = new IdentifyContent(window);
    IdentifyContent *old = m_identifyContent;
    m_identifyContent = panel;
    window->setLabel(QString());
    window->setContent(panel);
    if (old)
        old->deleteLater();
    panel->start(context(), m_identify.results);
    window->show(m_identify.point);
}

// ---- GPS ----

void MapView::gpsButton_clickHandler()
{
    // Model.gpsOn records what the user wants and GpsTracker what runs. Leaving the screen or the
    // app stops the tracker alone, so the flag can restart it.
    Model *model = Model::getInstance();
    if (model->gpsOn()) {
        model->setGpsOn(false);
        turnGpsOff();
    } else {
        model->setGpsOn(true);
        turnGpsOn();
    }
}

void MapView::turnGpsOn()
{
    m_gps->turnOn(platform()->geolocation);
}

void MapView::turnGpsOff()
{
    m_gps->turnOff();
}

// ---- The app in the background ----

void MapView::startWatchingApp()
{
    AppLifecycle *lifecycle = platform()->lifecycle;
    if (m_watchingApp || !lifecycle)
        return;
    m_watchingApp = true;
    connect(lifecycle, &AppLifecycle::activeChanged, this, &MapView::app_activeChangeHandler);
}

void MapView::stopWatchingApp()
{
    if (!m_watchingApp)
        return;
    m_watchingApp = false;
    disconnect(platform()->lifecycle, &AppLifecycle::activeChanged, this,
               &MapView::app_activeChangeHandler);
    // A check still pending must not act on a screen that has been left, and a stop noted earlier
    // no longer calls for a restart here.
    m_backgroundTimer->stop();
    m_stoppedInBackground = false;
}

void MapView::app_activeChangeHandler(bool active)
{
    if (!active) {
        if (!isOnStage())
            return;
        // Compared a second later: 800 now and 480 then means that the stage was resized, and the
        // GPS stays on.
        m_stageHeightAtDeactivate = stageHeight();
        m_backgroundTimer->start(kBackgroundDelayMs);
        return;
    }
    // Back within the second: the pending check no longer applies.
    m_backgroundTimer->stop();
    if (!m_stoppedInBackground)
        return;
    m_stoppedInBackground = false;
    if (Model::getInstance()->gpsOn())
        turnGpsOn();
}

void MapView::backgroundTimer_timerHandler()
{
    // A changed stage height means a rotation or a keyboard, not the background.
    if (!isOnStage() || stageHeight() != m_stageHeightAtDeactivate)
        return;
    turnGpsOff();
    // Notes that the stop was made here, so that the return restarts the GPS if Model.gpsOn is
    // still set.
    m_stoppedInBackground = true;
}

bool MapView::isOnStage() const
{
    return window() && isVisible();
}

double MapView::stageHeight() const
{
    return window() ? window()->height() : 0;
}

// ---- Street imagery ----

namespace {

const SpatialReference kLonLat(4326);

// A number as the lookup takes it: decimal degrees, no exponent.
QString degrees(double value)
{
    // 0.00001 becomes 0.00001000 here, where the default format would give 1e-05.
    return QString::number(value, 'f', 8);
}

} // namespace

void MapView::streetviewButton_clickHandler()
{
    m_streetviewArmed = true;
}

void MapView::mapStreetviewClick(const MapPoint &point)
{
    // Further taps do nothing until this lookup has been handled.
    m_streetviewArmed = false;
    const QUrl url = ServerAddresses::geometryService(platform()->settings);
    // The lookup takes longitude and latitude, so the tap is first projected from state plane
    // coordinates.
    auto *service = new GeometryService(url, platform()->network, this);
    Pending<QList<Geometry>> *pending =
        service->project({MapPoint(point.x(), point.y(), kStatePlane)}, kLonLat);
    connect(pending, &PendingResult::completed, this,
            [this, pending] { projectComplete(pending->result()); });
    connect(pending, &PendingResult::failed, this, [url](const TaskError &error) {
        qCDebug(lcViews) << "projection failed" << url << error.message;
    });
    connect(pending, &QObject::destroyed, service, &QObject::deleteLater);
}

void MapView::projectComplete(const QList<Geometry> &geometries)
{
    if (geometries.isEmpty() || geometries.first().type() != Geometry::Type::Point) {
        qCDebug(lcViews) << "projection gave no point";
        return;
    }
    // x is the longitude and y the latitude, while the lookup takes latitude first: x -80.5 and y
    // 35.25 are sent as 35.25000000,-80.50000000.
    const MapPoint lonLat = geometries.first().toPoint();
    const QUrl url = ServerAddresses::streetImageryLookup(
        platform()->settings, degrees(lonLat.y()) + QLatin1Char(',') + degrees(lonLat.x()));
    QNetworkRequest request(url);
    QNetworkReply *reply = platform()->network->get(request);
    reply->setParent(this); // goes with the screen, answered or not
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            qCDebug(lcViews) << "lookup failed" << url << reply->errorString();
            return;
        }
        googleComplete(reply->readAll());
    });
}

void MapView::googleComplete(const QByteArray &reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (doc.isObject()) {
        const QJsonValue location = doc.object().value(QStringLiteral("Location"));
        // A reply without a Location object is taken to mean that there is no imagery here, which
        // the user is told; a reply that is not a JSON object is only logged.
        if (location.isObject()) {
            const QJsonObject l = location.toObject();
            // Going through QVariant accepts each value as a number or as text.
            const QString url =
                streetViewerAddress(platform()->settings.streetImagery,
                                    l.value(QStringLiteral("lat")).toVariant().toString(),
                                    l.value(QStringLiteral("lng")).toVariant().toString(),
                                    l.value(QStringLiteral("panoId")).toVariant().toString());
            WebPageOpener::open(this,
                                {url, QStringLiteral("Street View"), QStringLiteral("Map"), false});
        } else {
            auto *alert = new MobileAlert(this);
            alert->setMessage(QStringLiteral("Street View not available for this location"));
            alert->show(this, true, QStringLiteral("No Street View"));
        }
    } else {
        qCDebug(lcViews) << "lookup reply is not a JSON object:" << reply.left(80);
    }
    // Another tool chosen meanwhile stays chosen.
    if (m_armedTool == OptionsModel::streetview)
        m_streetviewArmed = true;
}

QString MapView::streetViewerAddress(const QUrl &host, const QString &lat, const QString &lng,
                                     const QString &panoId)
{
    // Only the address of the host is taken from the settings; scheme, path, query and fragment
    // are replaced, so that the query below follows the slash directly.
    QUrl base = host;
    base.setScheme(QStringLiteral("https"));
    base.setPath(QStringLiteral("/"));
    base.setQuery(QString());
    base.setFragment(QString());
    // The reply's texts are values in the query: encoded, apart from the separators.
    const QString ll = QString::fromLatin1(QUrl::toPercentEncoding(lat)) + QLatin1Char(',') +
                       QString::fromLatin1(QUrl::toPercentEncoding(lng));
    // The position appears twice, as ll and as cbll. An ampersand in a reply's text arrives as %26
    // and cannot begin a parameter of its own.
    return base.toString() + QStringLiteral("?ll=") + ll +
           QStringLiteral("&spn=0.035338,0.066047&t=h&z=15&layer=c&cbll=") + ll +
           QStringLiteral("&panoid=") + QString::fromLatin1(QUrl::toPercentEncoding(panoId)) +
           QStringLiteral("&cbp=12,0,,0,0");
}
