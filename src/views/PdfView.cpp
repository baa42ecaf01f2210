/*
 * Places the phone's web-page screen below the action bar, in stage pixels, and pops it on return.
 */
#include "PdfView.h"

#include "Platform.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(PdfView)

QRect PdfView::rectFor(qreal g, qreal actionBarHeight, const QSizeF &stage)
{
    // At 320 dpi g is 2, so a bar of 48 units takes 96 pixels off the stage.
    const qreal b = actionBarHeight * g;
    return WebViewHost::pixelRect(QRectF(0, b, stage.width(), stage.height() - b));
}

QRect PdfView::computeRect() const
{
    // The screen's own dpi: 326 gives 2.0375, not the 2 of its density class.
    const qreal g = platform()->device.dpi / qreal(kDesignDPI);
    return rectFor(g, navigator() ? navigator()->actionBarHeight() : 0, stageSize());
}

void PdfView::returnButton_clickHandler()
{
    if (navigator())
        navigator()->popView();
}
