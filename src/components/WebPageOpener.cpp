#include "WebPageOpener.h"

#include "Model.h"
#include "NativeWebView.h"
#include "Platform.h"
#include "View.h"
#include "ViewNavigator.h"

namespace WebPageOpener {

void open(View *opener, const Page &page)
{
    if (!opener)
        return;
    // A covered screen opens nothing: the second of two quick taps finds the page already
    // over its opener.
    if (opener->navigator() && opener->navigator()->activeView() != opener)
        return;
    if (page.systemBrowserOnAndroid && opener->isAndroid()) {
        if (Platform *platform = opener->platform())
            platform->browser->openUrl(QUrl(page.url));
        return;
    }
    if (opener->isTablet()) {
        ViewNavigator *right = Model::getInstance()->rightNav();
        if (!right)
            return;
        View *active = right->activeView();
        if (active && active->className() == QLatin1String("WebView")) {
            // The screen keeps its title and hand-over data; without a native web view there
            // is nothing to load into.
            if (auto *web = active->property("stageWebView").value<NativeWebView *>())
                web->loadUrl(page.url);
            return;
        }
        right->pushView(QStringLiteral("WebView"), {{QStringLiteral("url"), page.url},
                                                    {QStringLiteral("title"), page.title},
                                                    {QStringLiteral("navigate"), page.navigate}});
        return;
    }
    if (ViewNavigator *nav = opener->navigator()) {
        nav->pushView(QStringLiteral("PdfView"), {{QStringLiteral("url"), page.url},
                                                  {QStringLiteral("title"), page.title},
                                                  {QStringLiteral("back"), page.back},
                                                  {QStringLiteral("navigate"), page.navigate}});
    }
}

} // namespace WebPageOpener
