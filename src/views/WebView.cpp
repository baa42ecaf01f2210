/*
 * Places the page beside the left pane in landscape and below it in portrait. computeRect gathers
 * the current scale, bar height and pane size, and leaves the arithmetic to the static rectFor,
 * which depends on its arguments alone. The base class asks for the rectangle at creation and
 * again after each resize that followsResize accepts.
 */
#include "WebView.h"

#include "CustomRuntimeDPIProvider.h"
#include "Model.h"
#include "NativeWebView.h"
#include "Platform.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(WebView)

QRect WebView::rectFor(const QString &deviceState, qreal f, qreal actionBarHeight, qreal leftWidth,
                       qreal leftHeight, const QSizeF &stage)
{
    const qreal b = actionBarHeight * f;
    const qreal l = leftWidth * f;
    const qreal h = leftHeight * f;
    const qreal gap = kPaneGap * f;
    QRectF r;
    // With f = 2, a 300 wide pane and a 50 high bar on a 2048x1536 stage, the page starts at (610,
    // 100) and measures 1438x1436.
    if (deviceState.contains(QLatin1String("LANDSCAPE")))
        r = QRectF(l + gap, b, stage.width() - l - gap, stage.height() - b);
    else if (deviceState.contains(QLatin1String("PORTRAIT")))
        r = QRectF(0, h + b + gap, stage.width(), stage.height() - h - b - gap);
    // A device state naming neither orientation leaves the rectangle empty.
    return WebViewHost::pixelRect(r);
}

QRect WebView::computeRect() const
{
    Model *model = Model::getInstance();
    // The density class the interface is scaled by, not the device's own dpi.
    const qreal f = CustomRuntimeDPIProvider::runtimeDPI(platform()->device) / qreal(kDesignDPI);
    const qreal bar = model->rightNav() ? model->rightNav()->actionBarHeight() : 0;
    ViewNavigator *left = model->leftNav();
    return rectFor(deviceState(), f, bar, left ? left->width() : 0, left ? left->height() : 0,
                   stageSize());
}

bool WebView::followsResize() const
{
    ViewNavigator *right = Model::getInstance()->rightNav();
    View *active = right ? right->activeView() : nullptr;
    // While a different kind of screen is active on the right pane, a resize leaves the native
    // view as it is.
    return active && active->className() == QLatin1String("WebView");
}

void WebView::returnButton_clickHandler()
{
    if (ViewNavigator *right = Model::getInstance()->rightNav())
        right->popView();
}
