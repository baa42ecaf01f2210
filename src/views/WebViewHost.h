#pragma once

#include "View.h"

#include <QPointer>
#include <QRect>

class NativeWebView;

// What the two web-page screens share: one native web view laid over the stage where the
// screen's action bar (and on tablets the left pane) leaves room, the address it was handed,
// the history buttons in state NAVIGATE_ON, a fresh view at the new place after each resize
// of the stage, and nothing left on the stage once the screen has left.
class WebViewHost : public View
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The web-page screens are pushed on a navigator")
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(bool backButtonEnabled READ backButtonEnabled NOTIFY historyButtonsChanged)
    Q_PROPERTY(bool forwardButtonEnabled READ forwardButtonEnabled NOTIFY historyButtonsChanged)
public:
    static inline const QString NAVIGATE_OFF = QStringLiteral("NAVIGATE_OFF");
    static inline const QString NAVIGATE_ON = QStringLiteral("NAVIGATE_ON");
    static constexpr int kDesignDPI = 160;

    explicit WebViewHost(QQuickItem *parent = nullptr);
    ~WebViewHost() override;

    QString viewState() const { return m_viewState; }
    bool backButtonEnabled() const { return m_backEnabled; }
    bool forwardButtonEnabled() const { return m_forwardEnabled; }
    // The hand-over address.
    QString url() const;
    // Where the native web view lies, in stage pixels, as last computed.
    QRect webViewRect() const { return m_rect; }

    // Whole pixels: the edges are rounded, so that the page still ends at the stage's edge.
    static QRect pixelRect(const QRectF &r);

    Q_INVOKABLE virtual void returnButton_clickHandler() = 0;
    Q_INVOKABLE void backButton_clickHandler();
    Q_INVOKABLE void forwardButton_clickHandler();

    void creationCompleteHandler();
    void locationChanged();
    void orientationChangeHandler();

signals:
    void viewStateChanged();
    void historyButtonsChanged();

protected:
    void created() override { creationCompleteHandler(); }
    void removedFromStage() override;

    // The rectangle for the current device state and the current pane and bar sizes.
    virtual QRect computeRect() const = 0;
    // Whether a resize of the stage replaces the view now.
    virtual bool followsResize() const { return true; }
    NativeWebView *nativeView() const { return m_view; }
    QSizeF stageSize() const;

private:
    void createView();
    void disposeView();
    void listenForResizes(bool on);
    void setHistoryButtons(bool back, bool forward);

    QPointer<NativeWebView> m_view;
    QString m_viewState = NAVIGATE_OFF;
    QRect m_rect;
    bool m_backEnabled = false;
    bool m_forwardEnabled = false;
    bool m_listening = false;
    bool m_resizePending = false;
    QList<QMetaObject::Connection> m_resizeConnections;
};
