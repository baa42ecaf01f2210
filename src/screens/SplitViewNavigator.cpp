/*
 * Splits its area between two navigators, with kGap between them. A change of orientation, of the
 * first pane's size or of the item's own geometry ends in layoutPanes(), which computes both panes
 * afresh. Both navigators get the same context.
 */
#include "SplitViewNavigator.h"

#include "ViewNavigator.h"

SplitViewNavigator::SplitViewNavigator(QQuickItem *parent)
    : QQuickItem(parent), m_first(new ViewNavigator(this)), m_second(new ViewNavigator(this))
{}

void SplitViewNavigator::setContext(ViewContext *context)
{
    m_first->setContext(context);
    m_second->setContext(context);
}

void SplitViewNavigator::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    layoutPanes();
    emit verticalChanged();
}

void SplitViewNavigator::setFirstPaneWidth(qreal w)
{
    // Used only side by side; in the vertical layout it is kept for the next switch.
    m_firstWidth = w;
    layoutPanes();
}

void SplitViewNavigator::setFirstPaneHeight(qreal h)
{
    m_firstHeight = h;
    layoutPanes();
}

void SplitViewNavigator::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutPanes();
}

void SplitViewNavigator::layoutPanes()
{
    const qreal w = width();
    const qreal h = height();
    if (m_vertical) {
        const qreal top = qMin(m_firstHeight, h);
        m_first->setPosition({0, 0});
        m_first->setSize({w, top});
        m_second->setPosition({0, top + kGap});
        m_second->setSize({w, qMax<qreal>(0, h - top - kGap)});
    } else {
        // At width 1000 and a first pane of 360, the second starts at 365 and is 635 wide. At
        // width 300 the first shrinks to 300 and the second gets 0, not a negative width.
        const qreal left = qMin(m_firstWidth, w);
        m_first->setPosition({0, 0});
        m_first->setSize({left, h});
        m_second->setPosition({left + kGap, 0});
        m_second->setSize({qMax<qreal>(0, w - left - kGap), h});
    }
}
