#include "MapView.h"

#include "Model.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(MapView)

MapView::MapView(QQuickItem *parent) : View(parent), m_searchCallout(new Callout(this))
{
    m_searchCallout->setViewClass(QStringLiteral("SearchView"));
    m_searchCallout->setContentWidth(380);
    m_searchCallout->setContentHeight(460);
}

void MapView::created()
{
    setTitle(QStringLiteral("TALVO Mobile"));
    Model::getInstance()->setMapView(this);
}
