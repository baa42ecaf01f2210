/*
 * Shows a screen or a plain item in a frame under an anchor, on the context's overlay. open()
 * moves the callout onto the overlay and builds the frame and, if a screen class is set, its view;
 * later openings reuse both. While open, place() stretches the callout over the whole overlay, so
 * a press that misses the frame lands on the callout and closes it. close() hides and deactivates
 * but destroys nothing.
 */
#include "Callout.h"

#include "View.h"
#include "ViewContext.h"
#include "ViewRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {
constexpr qreal kMargin = 4; // between the frame and the stage's edges
}

// Only the object parent is set here, so the owner deletes the callout. It has no visual parent
// until open() puts it on the overlay.
Callout::Callout(QQuickItem *owner) : QQuickItem(nullptr), m_owner(owner)
{
    setParent(owner);
    setVisible(false);
    setZ(100);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptTouchEvents(true);
}

Callout::~Callout() = default;

View *Callout::view() const
{
    return m_view;
}

ViewContext *Callout::context() const
{
    return m_owner ? ViewContext::of(m_owner) : nullptr;
}

// Takes effect only while no view exists: open() reads both values when it creates the view and
// doesn't look at them again while that view lives.
void Callout::setViewClass(const QString &className, const QVariantMap &handOver)
{
    m_viewClass = className;
    m_viewHandOver = handOver;
}

void Callout::setContentItem(QQuickItem *item)
{
    m_item = item;
    // Before the frame exists the item is only remembered; ensureFrame() calls this again once
    // there is a content area.
    if (m_contentArea && item) {
        item->setParentItem(m_contentArea);
        item->setSize(m_contentArea->size());
    }
}

void Callout::setAnchorItem(QQuickItem *item)
{
    if (item == m_anchor)
        return;
    m_anchor = item;
    emit anchorItemChanged();
}

void Callout::setContentWidth(qreal w)
{
    m_contentWidth = w;
    emit contentSizeChanged();
    if (m_open)
        place();
}

void Callout::setContentHeight(qreal h)
{
    m_contentHeight = h;
    emit contentSizeChanged();
    if (m_open)
        place();
}

void Callout::ensureFrame()
{
    ViewContext *ctx = context();
    // A failed load leaves m_frame null, so the next opening tries again.
    if (m_frame || !ctx || !ctx->engine())
        return;
    QQuickItem *frame =
        ctx->createItem(QUrl(QStringLiteral("qrc:/qt/qml/Talvo/Screens/CalloutFrame.qml")), this);
    if (!frame)
        return;
    m_frame = frame;
    m_contentArea = frame->property("contentArea").value<QQuickItem *>();
    if (m_item)
        setContentItem(m_item);
}

void Callout::open()
{
    ViewContext *ctx = context();
    if (m_open || !ctx || !ctx->overlay())
        return;
    QQuickItem *overlay = ctx->overlay();
    setParentItem(overlay);
    ensureFrame();
    // The view needs the content area as its visual parent, so without a frame no view is made.
    // Its size is set before setup(), which gives the look that size as it loads.
    if (!m_view && !m_viewClass.isEmpty() && m_contentArea) {
        if (View *view = ViewRegistry::create(m_viewClass)) {
            view->setParent(this);
            view->setParentItem(m_contentArea);
            view->setSize(QSizeF(m_contentWidth, m_contentHeight));
            m_view = view;
            view->setup(ctx, nullptr, m_viewHandOver);
            emit viewChanged();
        }
    }
    m_open = true;
    // close() leaves these two connections in place; the unique type keeps repeated openings from
    // stacking them.
    connect(overlay, &QQuickItem::widthChanged, this, &Callout::place, Qt::UniqueConnection);
    connect(overlay, &QQuickItem::heightChanged, this, &Callout::place, Qt::UniqueConnection);
    // The button moves after the stage's resize, once its bar is laid out again: follow it
    // frame by frame while open.
    if (QQuickWindow *w = overlay->window())
        m_follow = connect(w, &QQuickWindow::afterAnimating, this, &Callout::place);
    place();
    setVisible(true);
    emit openedChanged();
    if (m_view) {
        m_view->setVisible(true);
        m_view->activate(false);
    }
}

void Callout::close()
{
    if (!m_open)
        return;
    // Cleared before the view's hooks run, so a close() called from one of them returns at once.
    m_open = false;
    // Without this the hidden callout would still be placed on every frame.
    disconnect(m_follow);
    setVisible(false);
    if (m_view) {
        m_view->deactivate();
        m_view->removeFromStage();
    }
    emit openedChanged();
}

void Callout::place()
{
    QQuickItem *overlay = parentItem();
    if (!overlay)
        return;
    setPosition({0, 0});
    setSize(overlay->size());
    if (!m_frame)
        return;
    const qreal padding = m_frame->property("padding").toReal();
    // With a padding of 8, the default content of 360 x 420 gives a frame of 376 x 436.
    QSizeF frameSize(m_contentWidth + 2 * padding, m_contentHeight + 2 * padding);
    QPointF at(kMargin, kMargin);
    if (m_anchor) {
        // The anchor's lower left corner in overlay coordinates, so the anchor may sit at any
        // depth of the item tree.
        const QPointF below = m_anchor->mapToItem(overlay, QPointF(0, m_anchor->height()));
        at = below;
    }
    // Always below the button, never over it: a drop-down taller than the room under the
    // button is cut to that room.
    at.setX(qBound(kMargin, at.x(), qMax(kMargin, width() - frameSize.width() - kMargin)));
    at.setY(qMax(kMargin, at.y()));
    // Example: overlay height 400, anchor bottom at 100, padding 8. Of the 436 wanted, 400 - 100 -
    // 4 = 296 remain, so the content gets 280. The lower bound of twice the padding keeps the
    // content height from going negative.
    frameSize.setHeight(qMax(2 * padding, qMin(frameSize.height(), height() - at.y() - kMargin)));
    m_frame->setPosition(at);
    m_frame->setSize(frameSize);
    const QSizeF contentSize(m_contentWidth, frameSize.height() - 2 * padding);
    if (m_contentArea) {
        if (m_view)
            m_view->setSize(contentSize);
        if (m_item)
            m_item->setSize(contentSize);
    }
}

void Callout::mousePressEvent(QMouseEvent *event)
{
    // Presses inside the frame reach the frame's items first; what arrives here is outside.
    event->accept();
    close();
}

void Callout::touchEvent(QTouchEvent *event)
{
    if (event->type() == QEvent::TouchBegin)
        close();
    // Accepted in every phase, so the touch isn't offered to the items beneath.
    event->accept();
}
