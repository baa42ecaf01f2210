/*
 * Loads the photos listed in Model for a scrolling list. Each activation refills the list model
 * and starts one request per picture it still lacks; a finished reply is decoded through a future,
 * and the image then goes to the rows by its icon address. m_loading holds the requests under way,
 * keyed by that same address.
 */
#include "PhotoView.h"

#include "DeedView.h"
#include "ImageDecoding.h"
#include "Model.h"
#include "PhotoListModel.h"
#include "Platform.h"
#include "ViewRegistry.h"
#include "ViewsLogging.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

TALVO_REGISTER_VIEW(PhotoView)

PhotoView::PhotoView(QQuickItem *parent) : View(parent), m_photos(new PhotoListModel(this)) {}

PhotoView::~PhotoView()
{
    // abort() emits finished at once; without the disconnect first, the handler would remove
    // entries from m_loading while this loop walks it.
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_loading)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

QAbstractListModel *PhotoView::photos() const
{
    return m_photos;
}

void PhotoView::activated(bool returnedByPop)
{
    Q_UNUSED(returnedByPop)
    // The list is taken anew each time; pictures it already has are kept.
    ObservableList *items = Model::getInstance()->photos();
    m_photos->setItems(items ? items->items() : QVariantList());
    const QStringList missing = m_photos->missingPictures();
    for (const QString &icon : missing)
        loadPicture(icon);
}

void PhotoView::loadPicture(const QString &icon)
{
    // A second activation during a slow load finds the live reply here and does not request the
    // picture again.
    if (m_loading.value(icon))
        return;
    QNetworkRequest request{QUrl(icon)};
    request.setTransferTimeout(platform()->settings.imageTimeoutMs);
    QNetworkReply *reply = platform()->network->get(request);
    m_loading.insert(icon, reply);
    m_photos->setLoading(icon);
    connect(reply, &QNetworkReply::finished, this, [this, reply, icon] {
        reply->deleteLater();
        m_loading.remove(icon);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status >= 300) {
            // The row shows an empty frame; the others load on.
            qCDebug(lcViews) << "photo" << icon << "failed:" << status << reply->errorString();
            m_photos->setPicture(icon, QImage());
            return;
        }
        // The watcher is a child of the screen, so a decode that ends after the screen has gone
        // reaches nobody. It is connected before setFuture() so that the end cannot be missed.
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, icon] {
            watcher->deleteLater();
            const QImage image = watcher->result();
            if (image.isNull())
                qCDebug(lcViews) << "photo" << icon << "is no picture";
            m_photos->setPicture(icon, image);
        });
        watcher->setFuture(ImageDecoding::decode(reply->readAll()));
    });
}

void PhotoView::goBack()
{
    DeedView::backToDetails(this);
}
