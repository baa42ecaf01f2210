#pragma once

#include "NativeWebView.h"
#include "WebViewHost.h"

// The tablet web-page screen, pushed on the right pane over the map: its native web view fills
// the right pane below the pane's action bar. Openers load further addresses into the view of
// the WebView already showing there (stageWebView).
class WebView : public WebViewHost
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NativeWebView *stageWebView READ stageWebView CONSTANT)
public:
    static constexpr qreal kPaneGap = 5; // between the left pane and the page, in app units

    Q_INVOKABLE explicit WebView(QQuickItem *parent = nullptr) : WebViewHost(parent) {}

    // None on a device without native web views.
    NativeWebView *stageWebView() const { return nativeView(); }

    // In stage pixels; f scales app units to pixels, the sizes are the right pane's action bar
    // and the left pane's width and height in app units.
    static QRect rectFor(const QString &deviceState, qreal f, qreal actionBarHeight,
                         qreal leftWidth, qreal leftHeight, const QSizeF &stage);

    void returnButton_clickHandler() override;

protected:
    QRect computeRect() const override;
    bool followsResize() const override;
};
