/*
 * Puts one identify panel on a screen of its own and feeds it the results that Model holds. The
 * panel is made with the screen, so the look may name its area before or after created() runs;
 * without an area created() uses the whole screen. It sets the title and starts the panel last.
 */
#include "IdentifyView.h"

#include "IdentifyContent.h"
#include "Model.h"
#include "ObservableList.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(IdentifyView)

IdentifyView::IdentifyView(QQuickItem *parent) : View(parent), m_content(new IdentifyContent(this))
{}

void IdentifyView::setPanelArea(QQuickItem *area)
{
    if (m_panelArea == area)
        return;
    m_panelArea = area;
    emit panelAreaChanged();
    placePanel();
}

void IdentifyView::placePanel()
{
    QQuickItem *host = m_panelArea ? m_panelArea.data() : this;
    m_content->setParentItem(host);
    auto fit = [this, host] { m_content->setSize(host->size()); };
    connect(host, &QQuickItem::widthChanged, m_content, fit);
    connect(host, &QQuickItem::heightChanged, m_content, fit);
    fit();
}

void IdentifyView::created()
{
    setTitle(QStringLiteral("Identify"));
    // The phone has no info window: the title names the shown result's layer.
    connect(m_content, &IdentifyContent::layerNameChanged, this,
            [this] { setTitle(m_content->layerName()); });
    if (!m_panelArea)
        placePanel();
    // Model may have no list; the panel then starts with no results.
    const ObservableList *results = Model::getInstance()->idResults();
    m_content->start(context(), results ? results->items() : QVariantList());
}

void IdentifyView::back_clickHandler()
{
    if (navigator())
        navigator()->popView();
}
