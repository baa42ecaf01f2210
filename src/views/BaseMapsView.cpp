/*
 * Switches the map between the base map and one aerial layer, and points the spinner at imagery
 * that covers the visible extent. created() fills the spinner from the map's layers; activated()
 * sends a count query whose reply reaches countComplete(), which may move the selection. The
 * switches, the spinner and that reply all end in toggleAerials(), which reads the selected index
 * and Model's baseMapOn, so both must be up to date before it runs. The window's key events are
 * watched from activated() until deactivated().
 */
#include "BaseMapsView.h"

#include "ImageServiceLayer.h"
#include "Layer.h"
#include "Map.h"
#include "Model.h"
#include "ObservableList.h"
#include "Platform.h"
#include "Query.h"
#include "QueryTask.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "ViewsLogging.h"

#include <QJsonArray>
#include <QKeyEvent>
#include <QQuickWindow>

TALVO_REGISTER_VIEW(BaseMapsView)

namespace {
const QString kBaseMapId = QStringLiteral("baseMap");
const QString kFallbackAerialId = QStringLiteral("orthos2010");
} // namespace

BaseMapsView::BaseMapsView(QQuickItem *parent) : View(parent), m_spinner(new ObservableList(this))
{}

BaseMapsView::~BaseMapsView()
{
    // Covers a view that is destroyed without deactivated() having run.
    watchKeys(false);
}

void BaseMapsView::created()
{
    setTitle(QStringLiteral("Base Maps"));
    fillSpinner();
}

void BaseMapsView::fillSpinner()
{
    Model *model = Model::getInstance();
    QVariantList aerials;
    int remembered = -1;
    if (Map *map = model->map()) {
        for (Layer *layer : map->layers()->layers()) {
            if (!layer->id().contains(QLatin1String("orthos")))
                continue;
            if (layer == model->selectedAerial())
                remembered = int(aerials.size());
            aerials.append(QVariant::fromValue(static_cast<QObject *>(layer)));
        }
    }
    m_spinner->append(aerials);
    // Without a remembered aerial the last one is taken: index 2 of three. An empty list gives -1,
    // which means no selection.
    setSelectedIndex(remembered >= 0 ? remembered : int(aerials.size()) - 1);
}

Layer *BaseMapsView::selectedLayer() const
{
    return qobject_cast<Layer *>(m_spinner->valueAt<QObject *>(m_selectedIndex));
}

void BaseMapsView::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

bool BaseMapsView::backButtonShown() const
{
    return deviceState() == QLatin1String("IOS_PHONE_LANDSCAPE") ||
           deviceState() == QLatin1String("IOS_PHONE_PORTRAIT");
}

// ---- The coverage check ----

void BaseMapsView::activated(bool returnedByPop)
{
    Q_UNUSED(returnedByPop)
    watchKeys(true);
    checkCoverage();
}

void BaseMapsView::deactivated()
{
    watchKeys(false);
}

void BaseMapsView::checkCoverage()
{
    Model *model = Model::getInstance();
    if (!model->layersJson())
        return;
    const QJsonArray imageLayers =
        model->layersJson()->value(QStringLiteral("ImageLayers")).toArray();
    Map *map = model->map();
    if (imageLayers.isEmpty() || !map)
        return;
    // The last entry counts as the newest imagery; countComplete() relies on the same order.
    const QUrl url(imageLayers.last().toObject().value(QStringLiteral("url")).toString());
    Query query;
    query.geometry = map->extent();
    query.returnGeometry = false;
    auto *task = new QueryTask(url, platform()->network, this);
    Pending<int> *pending = task->executeForCount(query);
    // The task is a child of the view, so without this connection finished tasks would pile up
    // with repeated activations until the view goes.
    connect(pending, &QObject::destroyed, task, &QObject::deleteLater);
    connect(pending, &PendingResult::completed, this,
            [this, pending] { countComplete(pending->result()); });
    // Not reported: nothing changes.
    connect(pending, &PendingResult::failed, this, [url](const TaskError &error) {
        qCDebug(lcViews) << "imagery coverage at" << url << "failed:" << error.message;
    });
}

void BaseMapsView::countComplete(int count)
{
    Model *model = Model::getInstance();
    if (count > 0) {
        const QJsonObject config = model->layersJson().value_or(QJsonObject());
        // The position in ImageLayers is used directly as a spinner index, so both lists must keep
        // the same order. Five entries give 4, which is taken only if the spinner holds at least
        // five aerials; otherwise the selection stays.
        const int newest = int(config.value(QStringLiteral("ImageLayers")).toArray().size()) - 1;
        if (newest >= 0 && newest < m_spinner->count())
            setSelectedIndex(newest);
    } else {
        const QList<QObject *> aerials = m_spinner->values<QObject *>();
        Map *map = model->map();
        Layer *fallback = map ? map->layers()->layerById(kFallbackAerialId) : nullptr;
        // The spinner leaves out the layers that are not aerials, so the index has to come from
        // its own list and not from the map's. A missing fallback gives -1 and leaves the
        // selection alone.
        const int at = fallback ? int(aerials.indexOf(fallback)) : -1;
        if (at >= 0)
            setSelectedIndex(at);
    }
    // Runs even when the index stayed the same. While the base map is on, this hides the aerials,
    // and the new choice shows once the aerial switch is turned on.
    toggleAerials(Source::AerialSwitch);
}

// ---- Switches and spinner ----

void BaseMapsView::toggleAerials(Source source)
{
    Model *model = Model::getInstance();
    const Layer *selected = selectedLayer();
    const bool aerialOn = !model->baseMapOn();
    // Aerials are told apart by name: two of one name show and hide together.
    for (QObject *item : m_spinner->values<QObject *>()) {
        auto *layer = qobject_cast<Layer *>(item);
        if (!layer)
            continue;
        // With Source::BaseSwitch this is false for every layer, so that source hides all aerials
        // whatever Model says.
        const bool show = selected && layer->name() == selected->name() &&
                          source == Source::AerialSwitch && aerialOn;
        layer->setVisible(show);
        // An image service layer is stored as null. The next fillSpinner() then finds no
        // remembered layer and starts at the last aerial.
        if (show)
            model->setSelectedAerial(qobject_cast<ImageServiceLayer *>(layer) ? nullptr : layer);
    }
}

void BaseMapsView::setBaseMapVisible(bool visible)
{
    if (Map *map = Model::getInstance()->map())
        if (Layer *base = map->layers()->layerById(kBaseMapId))
            base->setVisible(visible);
}

void BaseMapsView::applyOnNextFrame()
{
    // By then the other switch shows the new choice.
    platform()->scheduler->nextFrame(this, [this] { toggleAerials(Source::AerialSwitch); });
}

void BaseMapsView::baseSwitch_changeHandler(bool on)
{
    setBaseMapVisible(on);
    Model::getInstance()->setBaseMapOn(on);
    // Turning the base map on hides the aerials at once. Turning it off shows the selected aerial
    // on the next frame, through the call below.
    if (on)
        toggleAerials(Source::BaseSwitch);
    applyOnNextFrame();
}

void BaseMapsView::aerialSwitch_changeHandler(bool on)
{
    setBaseMapVisible(!on);
    // The two switches are opposites, so aerial on is stored as base map off. This must come
    // before the frame callback, which reads the value.
    Model::getInstance()->setBaseMapOn(!on);
    applyOnNextFrame();
}

void BaseMapsView::spinner_changeHandler(int index)
{
    if (index < 0 || index >= m_spinner->count())
        return;
    setSelectedIndex(index);
    toggleAerials(Source::AerialSwitch);
}

// ---- Keys and back ----

void BaseMapsView::back_clickHandler()
{
    if (navigator())
        navigator()->popView();
}

bool BaseMapsView::backKeyPressed()
{
    // Returns true only when the view was popped, so on other devices the key is left to the
    // caller.
    if (!deviceState().contains(QLatin1String("ANDROID_PHONE")) || !navigator())
        return false;
    navigator()->popView();
    return true;
}

void BaseMapsView::watchKeys(bool on)
{
    // The old window is released first, so repeated calls leave the filter on one window at most,
    // even after the view has moved to another.
    if (m_keyWindow) {
        m_keyWindow->removeEventFilter(this);
        m_keyWindow = nullptr;
    }
    if (on && window()) {
        m_keyWindow = window();
        m_keyWindow->installEventFilter(this);
    }
}

bool BaseMapsView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of the whole window, so isActive() keeps a covered screen from
    // reacting. Returning true ends the delivery of this key press.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Home &&
        deviceState().contains(QLatin1String("ANDROID_PHONE")) && navigator() && isActive()) {
        navigator()->pushView(QStringLiteral("SearchView"));
        return true;
    }
    return View::eventFilter(watched, event);
}
