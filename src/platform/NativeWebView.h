#pragma once

#include <QObject>
#include <QRect>

// A native web view laid over the app's drawing surface at a rectangle in stage pixels.
class NativeWebView : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setViewPort(const QRect &stageRect) = 0;
    virtual QRect viewPort() const = 0;
    virtual void loadUrl(const QString &url) = 0;
    virtual QString location() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

signals:
    void locationChanged();
};

class WebViews : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSupported() const = 0;
    // nullptr on a device without native web views.
    virtual NativeWebView *create(QObject *parent) = 0;
};
