#include "WebViewHost.h"

#include "NativeWebView.h"
#include "Platform.h"

#include <QQuickWindow>

WebViewHost::WebViewHost(QQuickItem *parent) : View(parent) {}

WebViewHost::~WebViewHost()
{
    listenForResizes(false);
    disposeView();
}

QString WebViewHost::url() const
{
    return handOver().value(QStringLiteral("url")).toString();
}

QRect WebViewHost::pixelRect(const QRectF &r)
{
    const int left = qRound(r.left());
    const int top = qRound(r.top());
    return QRect(left, top, qRound(r.right()) - left, qRound(r.bottom()) - top);
}

QSizeF WebViewHost::stageSize() const
{
    return window() ? window()->contentItem()->size() : QSizeF();
}

void WebViewHost::creationCompleteHandler()
{
    setTitle(handOver().value(QStringLiteral("title")).toString());
    m_rect = computeRect();
    WebViews *views = platform() ? platform()->webViews : nullptr;
    if (!views || !views->isSupported())
        return;
    if (handOver().value(QStringLiteral("navigate")).toBool()) {
        m_viewState = NAVIGATE_ON;
        emit viewStateChanged();
    }
    listenForResizes(true);
    createView();
}

void WebViewHost::createView()
{
    m_view = platform()->webViews->create(this);
    if (!m_view)
        return;
    connect(m_view, &NativeWebView::locationChanged, this, &WebViewHost::locationChanged);
    m_view->setViewPort(m_rect);
    m_view->loadUrl(url());
}

void WebViewHost::disposeView()
{
    if (!m_view)
        return;
    NativeWebView *view = m_view;
    m_view = nullptr;
    view->disconnect(this);
    view->setViewPort(QRect());
    delete view;
}

void WebViewHost::locationChanged()
{
    if (m_viewState != NAVIGATE_ON || !m_view)
        return;
    // Away from the hand-over address there is always somewhere to go back to, even before
    // the view's own history knows it (a redirect).
    const bool back = m_view->location() != url() || m_view->canGoBack();
    setHistoryButtons(back, m_view->canGoForward());
}

void WebViewHost::setHistoryButtons(bool back, bool forward)
{
    if (back == m_backEnabled && forward == m_forwardEnabled)
        return;
    m_backEnabled = back;
    m_forwardEnabled = forward;
    emit historyButtonsChanged();
}

void WebViewHost::backButton_clickHandler()
{
    if (m_view && m_view->canGoBack())
        m_view->goBack();
}

void WebViewHost::forwardButton_clickHandler()
{
    if (m_view && m_view->canGoForward())
        m_view->goForward();
}

void WebViewHost::listenForResizes(bool on)
{
    for (const QMetaObject::Connection &c : std::as_const(m_resizeConnections))
        disconnect(c);
    m_resizeConnections.clear();
    m_listening = on;
    if (!on || !window())
        return;
    // The panes and the device state follow a resize within the same turn; the view is placed
    // on the next frame, once both sides of the stage have their new length.
    auto schedule = [this] {
        if (m_resizePending)
            return;
        m_resizePending = true;
        platform()->scheduler->nextFrame(this, [this] {
            m_resizePending = false;
            if (m_listening)
                orientationChangeHandler();
        });
    };
    QQuickItem *stage = window()->contentItem();
    m_resizeConnections << connect(stage, &QQuickItem::widthChanged, this, schedule)
                        << connect(stage, &QQuickItem::heightChanged, this, schedule);
}

void WebViewHost::orientationChangeHandler()
{
    if (!followsResize())
        return;
    m_rect = computeRect();
    // A new view at the new place, back at the hand-over address; never two at once.
    disposeView();
    createView();
}

void WebViewHost::removedFromStage()
{
    listenForResizes(false);
    disposeView();
}
