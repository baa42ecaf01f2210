/*
 * Draws a bubble with a label, an optional content item, a close button and a pointer at the
 * bottom whose tip marks a place. relayout() is the centre: it works out the size from the content
 * and label, positions the children and calls placeAt() with the last tip, so the tip stays put
 * while the window grows or shrinks. Setters for colours and size limits reach it through
 * lookChanged. show() only records and announces the anchor; the position on screen comes from
 * placeAt().
 */
#include "InfoWindow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double padding = 8;
constexpr double headerHeight = 28;
constexpr double closeSize = 20;
constexpr double pointerHeight = 12;
constexpr double cornerRadius = 6;

// The default close button: a cross in the label colour.
class CloseCross : public QQuickPaintedItem
{
public:
    explicit CloseCross(InfoWindow *window) : QQuickPaintedItem(window), m_window(window)
    {
        setSize(QSizeF(closeSize, closeSize));
        // Presses go to the window itself, whose mouse handlers do the closing.
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void paint(QPainter *painter) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_window->labelColor(), 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF r = boundingRect().adjusted(5, 5, -5, -5);
        painter->drawLine(r.topLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomLeft());
    }

private:
    InfoWindow *m_window;
};

// A replaced item that the window held alone goes with it.
void releaseChild(QQuickItem *item, const QObject *window)
{
    // Taken out of the scene at once, since deleteLater() leaves the item alive until the event
    // loop runs. An item with another owner is only detached.
    item->setParentItem(nullptr);
    if (item->parent() == window)
        item->deleteLater();
}

// An item without an owner is owned by the window.
void adoptChild(QQuickItem *item, QQuickItem *window)
{
    // An item that already has an owner keeps it, and releaseChild() will then not delete it.
    if (!item->parent())
        item->setParent(window);
    item->setParentItem(window);
}

} // namespace

InfoWindow::InfoWindow(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setVisible(false);
    setAcceptedMouseButtons(Qt::LeftButton);
    // Without this childMouseEventFilter() is not called.
    setFiltersChildMouseEvents(true);
    setCloseButton(new CloseCross(this));
    connect(this, &InfoWindow::lookChanged, this, [this] {
        relayout(); // repaints the window too
        if (m_closeButton)
            m_closeButton->update();
    });
    relayout();
}

void InfoWindow::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
    update();
}

void InfoWindow::setContent(QQuickItem *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        // An old content item that lives on must no longer trigger relayout().
        m_content->disconnect(this);
        releaseChild(m_content, this);
    }
    m_content = content;
    if (m_content) {
        adoptChild(m_content, this);
        for (auto signal : {&QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged,
                            &QQuickItem::widthChanged, &QQuickItem::heightChanged})
            connect(m_content, signal, this, &InfoWindow::relayout);
    }
    relayout();
    emit contentChanged();
}

void InfoWindow::setCloseButton(QQuickItem *button)
{
    if (m_closeButton == button)
        return;
    if (m_closeButton)
        releaseChild(m_closeButton, this);
    m_closeButton = button;
    if (m_closeButton) {
        adoptChild(m_closeButton, this);
        // Keeps the button above the content, whichever was set first.
        m_closeButton->setZ(1);
    }
    relayout();
    emit closeButtonChanged();
}

void InfoWindow::setBackgroundColor(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    emit lookChanged();
}

void InfoWindow::setBackgroundAlpha(double alpha)
{
    // Clamped before the comparison, so that setting 3 when the value is already 1 changes
    // nothing.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (qFuzzyCompare(m_backgroundAlpha, alpha))
        return;
    m_backgroundAlpha = alpha;
    emit lookChanged();
}

void InfoWindow::setLabelColor(const QColor &color)
{
    if (m_labelColor == color)
        return;
    m_labelColor = color;
    emit lookChanged();
}

void InfoWindow::setContentMinWidth(double width)
{
    if (qFuzzyCompare(m_minWidth, width))
        return;
    m_minWidth = width;
    emit lookChanged();
}

void InfoWindow::setContentMaxHeight(double height)
{
    if (qFuzzyCompare(m_maxHeight, height))
        return;
    m_maxHeight = height;
    emit lookChanged();
}

void InfoWindow::show(const MapPoint &anchor)
{
    m_anchor = anchor;
    emit anchorChanged();
    setVisible(true);
    // A flag of its own, because an item's visibility also depends on its parents. Showing a shown
    // window again moves the anchor without another shownChanged().
    if (!m_shown) {
        m_shown = true;
        emit shownChanged();
    }
}

void InfoWindow::hide()
{
    setVisible(false);
    // A second call emits nothing, so closed() comes once for each showing.
    if (m_shown) {
        m_shown = false;
        emit shownChanged();
        emit closed();
    }
}

void InfoWindow::placeAt(const QPointF &tip)
{
    m_tip = tip;
    // The tip is the middle of the bottom edge: a window of 136 by 56 with its tip at (200, 100)
    // goes to (132, 44). Rounding keeps the window on whole units.
    setPosition(QPointF(std::round(tip.x() - width() / 2), std::round(tip.y() - height())));
}

void InfoWindow::relayout()
{
    double contentWidth = 0;
    double contentHeight = 0;
    if (m_content) {
        // The implicit size is preferred; the actual size serves items that have none.
        const double naturalWidth =
            m_content->implicitWidth() > 0 ? m_content->implicitWidth() : m_content->width();
        const double naturalHeight =
            m_content->implicitHeight() > 0 ? m_content->implicitHeight() : m_content->height();
        contentWidth = std::max(naturalWidth, m_minWidth);
        // A maximum of 0 or less means no limit. With a maximum of 300, content 500 high gets 300.
        contentHeight = m_maxHeight > 0 ? std::min(naturalHeight, m_maxHeight) : naturalHeight;
        m_content->setClip(contentHeight < naturalHeight);
        m_content->setPosition(QPointF(padding, padding + headerHeight));
        m_content->setSize(QSizeF(contentWidth, contentHeight));
    }
    const double labelWidth = QFontMetricsF(QFont()).horizontalAdvance(m_label) + closeSize + 8;
    // Without content or label, and with a minimum width of at most 120, the window is 120 + 16 =
    // 136 wide and 28 + 0 + 16 + 12 = 56 high.
    const double w = std::max({contentWidth, m_minWidth, labelWidth, 120.0}) + 2 * padding;
    const double h = headerHeight + contentHeight + 2 * padding + pointerHeight;
    setSize(QSizeF(w, h));
    if (m_closeButton)
        m_closeButton->setPosition(
            QPointF(w - padding - m_closeButton->width(),
                    padding + (headerHeight - m_closeButton->height()) / 2 - 4));
    placeAt(m_tip);
    update();
}

void InfoWindow::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The half-unit inset keeps the antialiased edge inside the item; the strip below the body is
    // left for the pointer.
    const QRectF body(0.5, 0.5, width() - 1, height() - pointerHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, cornerRadius, cornerRadius);
    // One outline for the body and its pointer, so that no seam shows between them.
    QPainterPath pointer;
    const double mid = width() / 2;
    // The pointer starts inside the body, a corner radius above its lower edge, so that the two
    // shapes overlap and unite.
    pointer.addPolygon(QPolygonF{QPointF(mid - pointerHeight, body.bottom() - cornerRadius),
                                 QPointF(mid, height()),
                                 QPointF(mid + pointerHeight, body.bottom() - cornerRadius)});
    path = path.united(pointer);
    QColor fill = m_background;
    // The two opacities multiply: a colour at 0.5 with a background alpha of 0.5 is filled at
    // 0.25.
    fill.setAlphaF(float(fill.alphaF() * m_backgroundAlpha));
    painter->fillPath(path, fill);

    painter->setPen(m_labelColor);
    QFont font;
    font.setBold(true);
    painter->setFont(font);
    const QRectF labelRect(padding, padding, width() - 2 * padding - closeSize - 4,
                           headerHeight - 8);
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(font).elidedText(m_label, Qt::ElideRight, labelRect.width()));
}

bool InfoWindow::inCloseButton(const QPointF &scenePos) const
{
    return m_closeButton && m_closeButton->contains(m_closeButton->mapFromScene(scenePos));
}

bool InfoWindow::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    // A close button that handles its own clicks still closes the window.
    if (m_closeButton && (item == m_closeButton || m_closeButton->isAncestorOf(item)) &&
        event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Queued, so that the button finishes handling its release before the window hides.
        if (inCloseButton(mouse->scenePosition()))
            QMetaObject::invokeMethod(this, &InfoWindow::hide, Qt::QueuedConnection);
    }
    // The event is only watched, never taken, so the button's own handling goes on.
    return false;
}

void InfoWindow::mousePressEvent(QMouseEvent *event)
{
    // Presses on the window never reach the map beneath.
    m_pressInClose = inCloseButton(event->scenePosition());
    event->accept();
}

void InfoWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Both press and release must fall in the button, so dragging off it before letting go cancels
    // the close.
    if (m_pressInClose && inCloseButton(event->scenePosition()))
        hide();
    m_pressInClose = false;
    event->accept();
}
