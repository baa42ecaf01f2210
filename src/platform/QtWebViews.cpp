#include "QtWebViews.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcPlatform, "talvo.platform", QtWarningMsg)

namespace {

// Over the app's screens, drop-downs and chrome.
constexpr qreal kWebViewZ = 1000;

class QtNativeWebView : public NativeWebView
{
public:
    QtNativeWebView(QQuickItem *item, QObject *parent) : NativeWebView(parent), m_item(item)
    {
        m_item->setVisible(false);
        m_item->setZ(kWebViewZ);
        // The page's location, canGoBack and canGoForward change at different moments; the
        // report waits until the event loop has had them all, so that a listener sees the
        // history as it is after the change.
        m_settle.setSingleShot(true);
        m_settle.setInterval(0);
        connect(&m_settle, &QTimer::timeout, this, &QtNativeWebView::report);
        const QMetaObject *meta = m_item->metaObject();
        const QMetaMethod settle =
            m_settle.metaObject()->method(m_settle.metaObject()->indexOfSlot("start()"));
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() == QMetaMethod::Signal &&
                (m.name() == "urlChanged" || m.name() == "loadingChanged"))
                connect(m_item, m, &m_settle, settle);
        }
    }
    ~QtNativeWebView() override
    {
        if (m_item) {
            m_item->setVisible(false);
            m_item->setParentItem(nullptr);
            delete m_item.data();
        }
    }

    void setViewPort(const QRect &r) override
    {
        m_rect = r;
        if (!m_item)
            return;
        m_item->setPosition(r.topLeft());
        m_item->setSize(r.size());
        m_item->setVisible(!r.isEmpty());
    }
    QRect viewPort() const override { return m_rect; }
    void loadUrl(const QString &url) override
    {
        if (m_item)
            m_item->setProperty("url", QUrl(url));
    }
    QString location() const override
    {
        // Encoded, as openers write the addresses they hand over.
        return m_item ? m_item->property("url").toUrl().toString(QUrl::FullyEncoded) : QString();
    }
    bool canGoBack() const override { return m_item && m_item->property("canGoBack").toBool(); }
    bool canGoForward() const override
    {
        return m_item && m_item->property("canGoForward").toBool();
    }
    void goBack() override
    {
        if (m_item)
            QMetaObject::invokeMethod(m_item, "goBack");
    }
    void goForward() override
    {
        if (m_item)
            QMetaObject::invokeMethod(m_item, "goForward");
    }

private:
    void report()
    {
        const QString now = location();
        const bool back = canGoBack();
        const bool forward = canGoForward();
        if (now == m_reported && back == m_back && forward == m_forward)
            return;
        m_reported = now;
        m_back = back;
        m_forward = forward;
        if (!now.isEmpty())
            emit locationChanged();
    }

    QPointer<QQuickItem> m_item;
    QRect m_rect;
    QTimer m_settle;
    QString m_reported;
    bool m_back = false;
    bool m_forward = false;
};

class QtWebViewsImpl : public WebViews
{
public:
    QtWebViewsImpl(QQuickWindow *window, QObject *parent) : WebViews(parent), m_window(window) {}

    bool isSupported() const override { return m_window != nullptr; }

    NativeWebView *create(QObject *parent) override
    {
        if (!m_window)
            return nullptr;
        if (!m_component) {
            m_engine = new QQmlEngine(this);
            m_component = new QQmlComponent(m_engine, this);
            m_component->setData("import QtWebView\nWebView {}\n", QUrl());
        }
        QObject *object = m_component->create();
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) {
            qCWarning(lcPlatform) << "no web view:" << m_component->errorString();
            delete object;
            return nullptr;
        }
        item->setParentItem(m_window->contentItem());
        return new QtNativeWebView(item, parent);
    }

private:
    QPointer<QQuickWindow> m_window;
    QQmlEngine *m_engine = nullptr;
    QQmlComponent *m_component = nullptr;
};

} // namespace

namespace QtWebViews {

void initialize(const QByteArray &trustedKeyHash)
{
    // Chromium will not start as root with its sandbox; ordinary users keep it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!trustedKeyHash.isEmpty()) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.isEmpty())
            flags += ' ';
        flags += "--ignore-certificate-errors-spki-list=" + trustedKeyHash;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    // WebEngine draws through a context shared with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Loaded, Qt WebView starts WebEngine with the application (about 20 MB before any page
    // is shown). A window drawn in software has no GL context to share: WebEngine then hands
    // its frames over as pictures and can start with the first web view, which loads it.
    // (Qt 6.4 reports the software backend by name only.)
    if (QQuickWindow::sceneGraphBackend() == QLatin1String("software"))
        return;
    QLibrary webView(QStringLiteral("Qt6WebView"), 6);
    if (!webView.load()) {
        qCWarning(lcPlatform) << "no Qt WebView:" << webView.errorString();
        return;
    }
    // QtWebView::initialize(), looked up as the library is.
    auto init = reinterpret_cast<void (*)()>(webView.resolve("_ZN9QtWebView10initializeEv"));
    if (!init) {
        qCWarning(lcPlatform) << "no QtWebView::initialize():" << webView.errorString();
        return;
    }
    init();
}

WebViews *create(QQuickWindow *window, QObject *parent)
{
    return new QtWebViewsImpl(window, parent);
}

} // namespace QtWebViews
