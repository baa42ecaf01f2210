#include "BaseMapsView.h"

#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(BaseMapsView)

BaseMapsView::BaseMapsView(QQuickItem *parent) : View(parent) {}

void BaseMapsView::created()
{
    setTitle(QStringLiteral("Base Maps"));
}
