#pragma once

#include "NativeWebView.h"

#include <QByteArray>

class QQuickWindow;

// Native web views on Qt WebView (Qt WebEngine on the desktop), laid over a window's content
// item: a stage pixel is a pixel of that item.
namespace QtWebViews {

// Before the application object exists. trustedKeyHash: base64 of the SHA-256 of one
// certificate's public key (DER) that the web views accept although no authority signed it;
// empty trusts nothing extra.
void initialize(const QByteArray &trustedKeyHash = {});

WebViews *create(QQuickWindow *window, QObject *parent);

} // namespace QtWebViews
