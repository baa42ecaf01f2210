/*
 * Lists the sub-layers that a dynamic layer's service reports and writes the user's switches back
 * to that layer. The layer is looked up in the hand-over at each call and may be missing, so the
 * callers of layer() check for null. Each activation sends a request, and its reply replaces the
 * row list as a whole.
 */
#include "LayerDetailsView.h"

#include "DynamicMapServiceLayer.h"
#include "LayerDetailsTask.h"
#include "ObservableList.h"
#include "Platform.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "ViewsLogging.h"

TALVO_REGISTER_VIEW(LayerDetailsView)

LayerDetailsView::LayerDetailsView(QQuickItem *parent)
    : View(parent), m_sublayers(new ObservableList(this))
{}

void LayerDetailsView::created()
{
    DynamicMapServiceLayer *dynamic = layer();
    setTitle(dynamic ? dynamic->name() : QStringLiteral("Layer Details"));
}

DynamicMapServiceLayer *LayerDetailsView::layer() const
{
    // The hand-over stores a plain QObject pointer; a missing entry or a layer of another kind
    // gives null here.
    return qobject_cast<DynamicMapServiceLayer *>(
        handOver().value(QStringLiteral("layer")).value<QObject *>());
}

void LayerDetailsView::activated(bool returnedByPop)
{
    Q_UNUSED(returnedByPop)
    DynamicMapServiceLayer *dynamic = layer();
    if (!dynamic)
        return;
    auto *task = new LayerDetailsTask(dynamic->url(), platform()->network, this);
    Pending<ServiceLayers> *pending = task->executeAll();
    connect(pending, &QObject::destroyed, task, &QObject::deleteLater);
    connect(pending, &PendingResult::completed, this, [this, pending] {
        QVariantList rows;
        // Tables are not drawn: only the layers are listed.
        for (const LayerDetails &details : pending->result().layers) {
            if (details.type == QLatin1String("Annotation Sublayer"))
                continue;
            rows.append(QVariantMap{{QStringLiteral("id"), details.id},
                                    {QStringLiteral("name"), details.name},
                                    {QStringLiteral("type"), details.type}});
        }
        // The new list is set and announced before the old one is deleted, so that bindings have
        // moved on by then.
        ObservableList *previous = m_sublayers;
        m_sublayers = new ObservableList(rows, this);
        emit sublayersChanged();
        previous->deleteLater();
    });
    // Not reported: the list stays as it was.
    const QUrl url = dynamic->url();
    connect(pending, &PendingResult::failed, this, [url](const TaskError &error) {
        qCDebug(lcViews) << "layers of" << url << "failed:" << error.message;
    });
}

bool LayerDetailsView::sublayerOn(int id) const
{
    DynamicMapServiceLayer *dynamic = layer();
    if (!dynamic)
        return false;
    // An explicit list decides alone, even when it is empty; only without one does the sub-layer's
    // default count, and an unknown id is off.
    if (dynamic->hasVisibleLayers())
        return dynamic->visibleLayers().contains(id);
    const std::optional<LayerInfo> info = dynamic->layerInfo(id);
    return info && info->defaultVisibility;
}

void LayerDetailsView::sublayerSwitch_changeHandler(int id, bool on)
{
    DynamicMapServiceLayer *dynamic = layer();
    if (!dynamic)
        return;
    // The first change makes the list explicit: from then on it alone says what is drawn.
    QList<int> ids = dynamic->visibleLayers();
    // With 1 and 3 visible, switching 2 on gives 1, 3, 2, and switching 3 off gives 1; an id is
    // not added twice.
    if (on && !ids.contains(id))
        ids.append(id);
    if (!on)
        ids.removeAll(id);
    dynamic->setVisibleLayers(ids);
}

void LayerDetailsView::back_clickHandler()
{
    if (navigator())
        navigator()->popView();
}
