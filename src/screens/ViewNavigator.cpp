/*
 * Keeps screens in a stack whose last entry is the active one, below a shared action bar. A push
 * or pop deactivates the old screen, takes its content out of the bar and hides it; then the new
 * top fills the bar, slides in and, after the signals, is activated. Changes of the bar or of the
 * size lead to layoutViews(), which fits the screens into the room under the bar. The context must
 * be set before the first push, as it is handed to each screen's setup().
 */
#include "ViewNavigator.h"

#include "View.h"
#include "ViewContext.h"
#include "ViewRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariantAnimation>

ViewNavigator::ViewNavigator(QQuickItem *parent) : QQuickItem(parent)
{
    setClip(true);
}

ViewNavigator::~ViewNavigator() = default;

void ViewNavigator::setContext(ViewContext *context)
{
    m_context = context;
    // The bar is loaded once; a later call only changes the context for the screens pushed from
    // then on.
    if (m_actionBar || !m_context || !m_context->engine())
        return;
    QQuickItem *bar = m_context->createItem(
        QUrl(QStringLiteral("qrc:/qt/qml/Talvo/Screens/ActionBar.qml")), this);
    if (!bar)
        return;
    // Screens are siblings added after the bar and would otherwise be painted over it.
    bar->setZ(1);
    m_actionBar = bar;
    m_navigationArea = bar->property("navigationArea").value<QQuickItem *>();
    m_actionArea = bar->property("actionArea").value<QQuickItem *>();
    connect(bar, &QQuickItem::heightChanged, this, [this] {
        layoutViews();
        emit actionBarHeightChanged();
    });
    // Visibility counts as well as height, since a hidden bar takes no room.
    connect(bar, &QQuickItem::visibleChanged, this, [this] {
        layoutViews();
        emit actionBarHeightChanged();
    });
    bar->setWidth(width());
}

View *ViewNavigator::activeView() const
{
    // The entries are guarded pointers, so the result can be null even when the stack isn't empty.
    return m_stack.isEmpty() ? nullptr : m_stack.last().data();
}

QList<View *> ViewNavigator::views() const
{
    QList<View *> list;
    for (const auto &v : m_stack)
        list.append(v.data());
    return list;
}

View *ViewNavigator::pushView(const QString &className, const QVariantMap &handOver,
                              Transition transition)
{
    View *view = ViewRegistry::create(className);
    if (!view)
        return nullptr;
    View *previous = activeView();
    if (previous) {
        previous->deactivate();
        // Done before the new screen's content goes in, so the old screen gets its items back
        // instead of leaving them in the bar.
        takeOutOfActionBar(previous);
    }
    view->setParent(this);
    view->setParentItem(this);
    // On the stack before setup(), so that created() already finds this screen as activeView() and
    // layoutViews() has sized it when its look loads.
    m_stack.append(view);
    layoutViews();
    view->setup(m_context, this, handOver);
    // A covered screen may change its bar content too; it shows when the screen is active.
    auto followBar = [this, view] {
        if (view == activeView())
            updateActionBar();
    };
    // Connected after setup(): what the screen sets while loading is read in one go by
    // showInActionBar() below.
    connect(view, &View::titleChanged, this, followBar);
    connect(view, &View::actionBarVisibleChanged, this, followBar);
    connect(view, &View::navigationContentChanged, this, followBar);
    connect(view, &View::actionContentChanged, this, followBar);
    m_lastTransition = transition;
    if (previous) {
        previous->setVisible(false);
        previous->removeFromStage();
    }
    showInActionBar(view);
    animateIn(view, transition, false);
    emit lengthChanged();
    emit activeViewChanged();
    // Last, so that the hook finds the bar filled and the listeners informed.
    view->activate(false);
    return view;
}

void ViewNavigator::popView()
{
    if (m_stack.size() < 2)
        return;
    // Taken off first, so the leaving screen's hooks already see the one below as activeView().
    QPointer<View> top = m_stack.takeLast();
    if (top) {
        top->deactivate();
        takeOutOfActionBar(top);
        top->setVisible(false);
        top->removeFromStage();
        // The pop may be called from this screen's own code, which must be able to finish before
        // the object goes.
        top->deleteLater();
    }
    View *view = activeView();
    m_lastTransition = DefaultTransition;
    if (view) {
        view->setVisible(true);
        showInActionBar(view);
        animateIn(view, DefaultTransition, true);
    }
    emit lengthChanged();
    emit activeViewChanged();
    if (view)
        view->activate(true);
}

void ViewNavigator::setFirstView(const QString &className, const QVariantMap &handOver)
{
    if (m_firstView != className) {
        m_firstView = className;
        emit firstViewChanged();
    }
    // With screens on the stack only the name changes, and with it the answer of
    // activeViewIsFirstViewClass().
    if (m_stack.isEmpty())
        pushView(className, handOver);
}

bool ViewNavigator::activeViewIsFirstViewClass() const
{
    View *view = activeView();
    return view && !m_firstView.isEmpty() && view->className() == m_firstView;
}

qreal ViewNavigator::actionBarHeight() const
{
    // isVisible() is also false while a parent is hidden, so the height then counts as 0; the
    // visibleChanged handler lays out again once the bar shows.
    return m_actionBar && m_actionBar->isVisible() ? m_actionBar->height() : 0;
}

void ViewNavigator::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_actionBar)
        m_actionBar->setWidth(newGeometry.width());
    layoutViews();
}

void ViewNavigator::layoutViews()
{
    const qreal top = actionBarHeight();
    for (const auto &v : std::as_const(m_stack)) {
        if (!v)
            continue;
        // While a slide runs, x of the active screen belongs to the animation and only y is set
        // here. Example: a height of 600 and a bar of 50 put the screens at y 50 with a height of
        // 550.
        if (!m_animation || v != activeView())
            v->setPosition(QPointF(0, top));
        else
            v->setY(top);
        v->setSize(QSizeF(width(), qMax<qreal>(0, height() - top)));
    }
}

void ViewNavigator::showInActionBar(View *view)
{
    if (!m_actionBar)
        return;
    Q_UNUSED(view)
    updateActionBar();
}

void ViewNavigator::takeOutOfActionBar(View *view)
{
    // Only items now in the bar go back; they return hidden to the look, or to the screen itself
    // if it has no look.
    for (QQuickItem *item : {view->navigationContent(), view->actionContent()}) {
        if (item &&
            (item->parentItem() == m_navigationArea || item->parentItem() == m_actionArea)) {
            item->setVisible(false);
            item->setParentItem(view->content() ? view->content() : view);
        }
    }
}

void ViewNavigator::updateActionBar()
{
    View *view = activeView();
    if (!view || !m_actionBar)
        return;
    m_actionBar->setProperty("title", view->title());
    m_actionBar->setVisible(view->actionBarVisible());
    // Other items in the area are hidden, not removed. A null item thus leaves the area empty to
    // the eye.
    auto place = [](QQuickItem *item, QQuickItem *area) {
        if (!area)
            return;
        for (QQuickItem *other : area->childItems()) {
            if (other != item)
                other->setVisible(false);
        }
        if (!item)
            return;
        item->setParentItem(area);
        item->setVisible(true);
    };
    place(view->navigationContent(), m_navigationArea);
    place(view->actionContent(), m_actionArea);
    layoutViews();
    emit actionBarHeightChanged();
}

void ViewNavigator::animateIn(View *view, Transition transition, bool backwards)
{
    if (m_animation)
        m_animation->stop();
    // The end position, which stands when the slide is skipped because animations are off or there
    // is no width yet.
    view->setX(0);
    if (!m_context || !m_context->animations() || width() <= 0)
        return;
    // Default: the new screen comes in from the right (from the left when going back);
    // SlideRight: it comes in from the left, as going back does.
    const bool fromLeft = backwards || transition == SlideRight;
    auto *animation = new QVariantAnimation(this);
    // At width 800 a default push runs from 800 to 0, a pop from -800 to 0.
    animation->setStartValue(fromLeft ? -width() : width());
    animation->setEndValue(0.0);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // The screen may be popped and deleted before the slide ends, so the handler holds a guarded
    // pointer.
    QPointer<View> target(view);
    connect(animation, &QVariantAnimation::valueChanged, this, [target](const QVariant &v) {
        if (target)
            target->setX(v.toReal());
    });
    m_animation = animation;
    // The animation deletes itself when it stops, which clears m_animation and gives x back to
    // layoutViews().
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
