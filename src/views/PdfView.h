#pragma once

#include "WebViewHost.h"

// The phone web-page screen, pushed on the phone stack: its native web view fills the stage
// below the action bar; the return button, labelled with the hand-over `back`, pops it.
class PdfView : public WebViewHost
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString back READ back CONSTANT)
public:
    Q_INVOKABLE explicit PdfView(QQuickItem *parent = nullptr) : WebViewHost(parent) {}

    QString back() const { return handOver().value(QStringLiteral("back")).toString(); }

    // In stage pixels; g is the screen's dpi / 160, the bar height in app units.
    static QRect rectFor(qreal g, qreal actionBarHeight, const QSizeF &stage);

    void returnButton_clickHandler() override;

protected:
    QRect computeRect() const override;
};
