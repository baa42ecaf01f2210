/*
 * Holds one shared set of application values and announces changes to them. The field setters wrap
 * their argument in the field's own type and pass it to update(), which drops equal values, stores
 * different ones, emits the field's Qt signal and then sends a notice with the old and new value
 * through the notifier. The overloaded helpers at the top decide per field type what counts as
 * equal and how a value is packed into a notice. Object fields are weak pointers; of these, just
 * the lists may become the model's property.
 */
#include "Model.h"

#include "View.h"
#include "ViewNavigator.h"

#include <QQmlEngine>

namespace {

// Returns a reference to the pointer itself, so that getInstance() can fill the slot and
// resetInstanceForTesting() can clear it.
Model *&instanceSlot()
{
    static Model *instance = nullptr;
    return instance;
}

// Qt's == treats a null and an empty string as equal. The extra isNull test keeps them apart, so a
// field that is still unset counts as changed when it is given empty text.
bool same(const QString &a, const QString &b)
{
    return a == b && a.isNull() == b.isNull();
}
// The text fields that start empty always hold text: a null text assigned to them is the same
// empty text, so it neither notifies nor makes the field unset.
QString text(const QString &v)
{
    return v.isNull() ? QStringLiteral("") : v;
}

template <class T> bool same(const T &a, const T &b)
{
    return a == b;
}
// Identity, not content. A QPointer whose object has been destroyed reads as null, so assigning
// null after that is no change and notifies nobody.
template <class T> bool same(const QPointer<T> &a, const QPointer<T> &b)
{
    return a.data() == b.data();
}

QVariant variantOf(const QString &v)
{
    return v;
}
QVariant variantOf(bool v)
{
    return v;
}
// An unset optional becomes an invalid QVariant, which an observer can tell from a stored 0.
QVariant variantOf(const std::optional<int> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant variantOf(const std::optional<QJsonObject> &v)
{
    return v ? QVariant(*v) : QVariant();
}
// Whatever the field's class, the notice carries a QObject pointer, so observers unpack object
// fields in one way and cast from there.
template <class T> QVariant variantOf(const QPointer<T> &v)
{
    return QVariant::fromValue(static_cast<QObject *>(v.data()));
}

// A list the model holds is the model's unless somebody else owns it already.
void adopt(QObject *model, QObject *list)
{
    if (list && !list->parent())
        list->setParent(model);
}

} // namespace

// Both lists get the model as parent here, so update() disposes of them like adopted ones when
// they are replaced.
Model::Model()
    : m_notifier(std::make_unique<Notifier>()), m_resultAttributes(new ObservableList(this)),
      m_mapLayers(new ObservableList(this))
{}

Model *Model::getInstance()
{
    Model *&instance = instanceSlot();
    if (!instance)
        instance = new Model;
    return instance;
}

Model *Model::create(QQmlEngine *, QJSEngine *)
{
    Model *model = getInstance();
    // The C++ side holds the same instance, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void Model::resetInstanceForTesting()
{
    Model *&instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

int Model::addObserver(const QString &kind, Notifier::Observer observer)
{
    return m_notifier->subscribe(kind, std::move(observer));
}

void Model::removeObserver(int id)
{
    m_notifier->unsubscribe(id);
}

void Model::dispatch(const ChangeNotice &notice)
{
    m_notifier->send(notice);
}

bool Model::hasObserver(const QString &kind) const
{
    return m_notifier->hasObservers(kind);
}

// Order matters: the old value is packed before the store, and both announcements come after it,
// so an observer that reads the field back sees the new value.
template <class Field, class Value>
void Model::update(Field &field, const Value &value, void (Model::*changed)(), const char *name)
{
    if (same(field, value))
        return;
    constexpr bool isList = std::is_same_v<Field, QPointer<ObservableList>>;
    const QVariant oldValue = variantOf(field);
    // A weak pointer, so that if an observer deletes the old list during the announcements, the
    // check at the end finds null.
    QPointer<ObservableList> previous;
    if constexpr (isList)
        previous = field;
    field = value;
    if constexpr (isList)
        adopt(this, field.data());
    emit(this->*changed)();
    m_notifier->send({kPropertyChange, QString::fromLatin1(name), oldValue, variantOf(field)});
    // A replaced list that the model owns is left to nobody once its observers have moved to
    // the new one: without this every search and every account would keep its lists.
    if (previous && previous->parent() == this)
        previous->deleteLater();
}

void Model::setTablet(const QString &value)
{
    update(m_tablet, text(value), &Model::tabletChanged, "tablet");
}

void Model::setOs(const QString &value)
{
    update(m_os, text(value), &Model::osChanged, "os");
}

void Model::setOrientation(const QString &value)
{
    update(m_orientation, text(value), &Model::orientationChanged, "orientation");
}

QVariant Model::runtimeDPIVariant() const
{
    return variantOf(m_runtimeDPI);
}

void Model::setRuntimeDPI(int value)
{
    // The first call always notifies, since an unset optional equals no number: setting 160
    // reports an invalid old value and 160 as the new one, and setting 160 again stops at the
    // comparison.
    update(m_runtimeDPI, std::optional<int>(value), &Model::runtimeDPIChanged, "runtimeDPI");
}

void Model::setMap(Map *value)
{
    update(m_map, QPointer<Map>(value), &Model::mapChanged, "map");
}

void Model::setAppState(const QString &value)
{
    // Unlike the other text fields this one skips text(), so null stays distinct from empty and
    // can mark the state as unset.
    update(m_appState, QString(value), &Model::appStateChanged, "appState");
}

void Model::setSelectedAttributes(ObservableList *value)
{
    update(m_selectedAttributes, QPointer<ObservableList>(value), &Model::selectedAttributesChanged,
           "selectedAttributes");
}

void Model::setLeftNav(ViewNavigator *value)
{
    update(m_leftNav, QPointer<ViewNavigator>(value), &Model::leftNavChanged, "leftNav");
}

void Model::setRightNav(ViewNavigator *value)
{
    update(m_rightNav, QPointer<ViewNavigator>(value), &Model::rightNavChanged, "rightNav");
}

void Model::setReid(const QString &value)
{
    update(m_reid, text(value), &Model::reidChanged, "reid");
}

void Model::setBusyVisible(bool value)
{
    update(m_busyVisible, bool(value), &Model::busyVisibleChanged, "busyVisible");
}

void Model::setPin(const QString &value)
{
    update(m_pin, text(value), &Model::pinChanged, "pin");
}

void Model::setMapView(View *value)
{
    update(m_mapView, QPointer<View>(value), &Model::mapViewChanged, "mapView");
}

void Model::setSearchView(View *value)
{
    update(m_searchView, QPointer<View>(value), &Model::searchViewChanged, "searchView");
}

void Model::setSelectedGraphic(Graphic *value)
{
    update(m_selectedGraphic, QPointer<Graphic>(value), &Model::selectedGraphicChanged,
           "selectedGraphic");
}

void Model::setDeeds(ObservableList *value)
{
    update(m_deeds, QPointer<ObservableList>(value), &Model::deedsChanged, "deeds");
}

void Model::setPhotos(ObservableList *value)
{
    update(m_photos, QPointer<ObservableList>(value), &Model::photosChanged, "photos");
}

void Model::setServices(ObservableList *value)
{
    update(m_services, QPointer<ObservableList>(value), &Model::servicesChanged, "services");
}

void Model::setLayersJson(const QJsonObject &value)
{
    // Compared by content, so an equal configuration decoded anew tells nobody, while a first
    // empty object still counts as a change from unset.
    update(m_layersJson, std::optional<QJsonObject>(value), &Model::layersJsonChanged,
           "layersJson");
}

void Model::setLayersLoaded(bool value)
{
    update(m_layersLoaded, bool(value), &Model::layersLoadedChanged, "layersLoaded");
}

void Model::setBaseMapOn(bool value)
{
    // The field starts as true, so the first assignment that notifies is one of false.
    update(m_baseMapOn, bool(value), &Model::baseMapOnChanged, "baseMapOn");
}

void Model::setSelectedAerial(Layer *value)
{
    update(m_selectedAerial, QPointer<Layer>(value), &Model::selectedAerialChanged,
           "selectedAerial");
}

void Model::setIdResults(ObservableList *value)
{
    update(m_idResults, QPointer<ObservableList>(value), &Model::idResultsChanged, "idResults");
}

void Model::setPropGl(GraphicsLayer *value)
{
    update(m_propGl, QPointer<GraphicsLayer>(value), &Model::propGlChanged, "propGl");
}

void Model::setGpsGl(GraphicsLayer *value)
{
    update(m_gpsGl, QPointer<GraphicsLayer>(value), &Model::gpsGlChanged, "gpsGl");
}

void Model::setGpsGraphic(Graphic *value)
{
    update(m_gpsGraphic, QPointer<Graphic>(value), &Model::gpsGraphicChanged, "gpsGraphic");
}

void Model::setGpsBuffGraphic(Graphic *value)
{
    update(m_gpsBuffGraphic, QPointer<Graphic>(value), &Model::gpsBuffGraphicChanged,
           "gpsBuffGraphic");
}

void Model::setGpsOn(bool value)
{
    update(m_gpsOn, bool(value), &Model::gpsOnChanged, "gpsOn");
}

void Model::setLastSearchClick(bool value)
{
    update(m_lastSearchClick, bool(value), &Model::lastSearchClickChanged, "lastSearchClick");
}

void Model::setResultAttributes(ObservableList *value)
{
    // The first replacement schedules the list made in the constructor for deletion, so callers
    // should fetch the current list again and not keep the old pointer.
    update(m_resultAttributes, QPointer<ObservableList>(value), &Model::resultAttributesChanged,
           "resultAttributes");
}

void Model::setMapLayers(ObservableList *value)
{
    update(m_mapLayers, QPointer<ObservableList>(value), &Model::mapLayersChanged, "mapLayers");
}
