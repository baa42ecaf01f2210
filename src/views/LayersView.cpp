#include "LayersView.h"

#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(LayersView)

LayersView::LayersView(QQuickItem *parent) : View(parent) {}

void LayersView::created()
{
    setTitle(QStringLiteral("Layers"));
}
