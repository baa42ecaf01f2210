#include "ResultsView.h"

#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(ResultsView)

ResultsView::ResultsView(QQuickItem *parent) : View(parent) {}

void ResultsView::created()
{
    setTitle(QStringLiteral("Results"));
}
