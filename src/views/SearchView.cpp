#include "SearchView.h"

#include "Model.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(SearchView)

SearchView::SearchView(QQuickItem *parent) : View(parent) {}

void SearchView::created()
{
    setTitle(QStringLiteral("TALVO Mobile"));
    Model::getInstance()->setSearchView(this);
}
