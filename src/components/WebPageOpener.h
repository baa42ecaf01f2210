#pragma once

#include <QString>

class View;

// Opens a web page by the app's one rule: on tablets the page loads into the web-page screen
// already showing on the right pane, or a new WebView is pushed there; on phones a PdfView is
// pushed on the opener's own navigator. Every opener (tax page, deeds, services, street
// imagery) goes through here.
namespace WebPageOpener {

struct Page
{
    QString url;
    QString title;
    QString back; // phones: the label of the return button
    bool navigate = false;
    // On Android the page opens in the system browser instead (the opener decides: deed
    // documents, service links to PDFs).
    bool systemBrowserOnAndroid = false;
};

void open(View *opener, const Page &page);

} // namespace WebPageOpener
