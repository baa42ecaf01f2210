/*
 * Finds the services at one parcel through a chain of requests, puts them into the Model as
 * display rows, and opens the rows' links. On tablets the chain starts from the polygon selected
 * on the map, elsewhere from the PIN, whose polygon has to be queried first. The polygon is
 * buffered, the services map is asked what lies in the buffer, and buildRows() matches the hits
 * with a catalogue read from XML. Each request needs the reply of the one before it, so a failure
 * or an empty answer on the way ends the chain and leaves the earlier rows in place.
 */
#include "ServicesView.h"

#include "GeometryService.h"
#include "Graphic.h"
#include "IdentifyTask.h"
#include "MapRequests.h"
#include "Model.h"
#include "Platform.h"
#include "QueryTask.h"
#include "SearchClauses.h"
#include "ServerAddresses.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "ViewsLogging.h"
#include "WebPageOpener.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QXmlStreamReader>

TALVO_REGISTER_VIEW(ServicesView)

namespace {

const QString kType = QStringLiteral("type");
// Serves both as the key of a row's text and as the "type" value of a service row, beside
// "category" and "title".
const QString kLabel = QStringLiteral("label");
const QString kUrl = QStringLiteral("url");

// Text that goes into a row's markup; quotes too, since the address sits in a quoted href.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// The three requests that find the services at one parcel. The chain outlives the screen that
// started it (its replies still replace the list), and ends itself after its last reply.
class ServicesLookup : public QObject
{
public:
    // The settings are copied, so the chain does not depend on the caller's object; the network
    // manager is only pointed to and must outlive the lookup.
    ServicesLookup(QNetworkAccessManager *network, const Settings &settings, QObject *parent)
        : QObject(parent), m_network(network), m_settings(settings)
    {}

    void findParcel(const QString &pin)
    {
        Query query;
        query.where = QStringLiteral("PIN_NUM = ") + SearchClauses::quoted(pin);
        // The geometry is the point of this query: the next step buffers it.
        query.returnGeometry = true;
        query.format = Query::Format::Amf;
        auto *task = new QueryTask(ServerAddresses::parcelLayer(m_settings), m_network, this);
        Pending<FeatureSet> *pending = task->execute(query);
        follow(pending, task->url(), [this, pending] {
            Model::getInstance()->setBusyVisible(false);
            const QList<Feature> &features = pending->result().features;
            // Only the first feature is used. With none, or with a geometry other than a polygon,
            // there is nothing to buffer and the lookup ends.
            if (features.isEmpty() || features.first().geometry.type() != Geometry::Type::Polygon)
                return finish();
            buffer(features.first().geometry);
        });
    }

    void buffer(const Geometry &parcel)
    {
        // Set here as well because tablets enter the chain at this step, and findParcel() has just
        // cleared it.
        Model::getInstance()->setBusyVisible(true);
        const SpatialReference statePlane(ServicesView::kStatePlaneWkid);
        BufferParameters parameters;
        parameters.geometries = {parcel};
        // A parcel that brings no valid spatial reference is taken to be in state plane
        // coordinates. The distance is applied and the area returned in state plane whatever the
        // parcel came in.
        parameters.inSpatialReference =
            parcel.spatialReference().isValid() ? parcel.spatialReference() : statePlane;
        parameters.outSpatialReference = statePlane;
        parameters.bufferSpatialReference = statePlane;
        parameters.distances = {ServicesView::kBufferDistance};
        parameters.unit = ServicesView::kBufferUnit;
        auto *service =
            new GeometryService(ServerAddresses::geometryService(m_settings), m_network, this);
        Pending<QList<Geometry>> *pending = service->buffer(parameters);
        follow(pending, service->url(), [this, pending] {
            const QList<Geometry> &areas = pending->result();
            // One parcel goes in, so the first area is the one wanted; an empty reply ends the
            // lookup.
            if (areas.isEmpty()) {
                Model::getInstance()->setBusyVisible(false);
                return finish();
            }
            identify(areas.first());
        });
    }

private:
    void identify(const Geometry &area)
    {
        IdentifyParameters parameters;
        parameters.geometry = area;
        parameters.spatialReference = area.spatialReference();
        // The request has to describe a map view, though no map is drawn. The area's own extent
        // and a one-pixel image fill that in; the image size matters for a tolerance in pixels,
        // which is zero here.
        parameters.mapExtent = area.extent();
        parameters.imageSize = QSize(1, 1);
        // Asks all layers of the map, not just the visible or topmost ones.
        parameters.layerOption = IdentifyParameters::LayerOption::All;
        parameters.returnGeometry = false;
        // The buffer alone decides what lies at the parcel.
        parameters.tolerance = 0;
        auto *task = new IdentifyTask(ServerAddresses::servicesMap(m_settings), m_network, this);
        Pending<QList<IdentifyResult>> *pending = task->execute(parameters);
        follow(pending, task->url(), [this, pending] {
            Model *model = Model::getInstance();
            const QVariantList rows = ServicesView::buildRows(
                pending->result(), ServicesView::config(), m_settings.countyWeb);
            // Reached even when no service was found, so an empty list then replaces the rows of
            // the parcel looked up before. The Model is the parent because the lookup deletes
            // itself right after.
            model->setServices(new ObservableList(rows, model));
            model->setBusyVisible(false);
            finish();
        });
    }

    // A failure clears the busy indicator and nothing else.
    template <class Done> void follow(PendingResult *pending, const QUrl &url, Done done)
    {
        // The lookup is the context object of both connections, so no handler runs once it is
        // gone. The address is copied into the failure handler for the log.
        connect(pending, &PendingResult::completed, this, done);
        connect(pending, &PendingResult::failed, this, [this, url](const TaskError &error) {
            qCDebug(lcViews) << "services lookup failed:" << url << error.code << error.message;
            Model::getInstance()->setBusyVisible(false);
            finish();
        });
    }

    // Runs inside signals of the lookup's own requests, so the deletion has to wait until control
    // is back in the event loop.
    void finish() { deleteLater(); }

    QNetworkAccessManager *m_network;
    Settings m_settings;
};

} // namespace

void ServicesView::activated(bool returnedByPop)
{
    // Back from a web page above: the rows stay.
    if (returnedByPop)
        return;
    Model *model = Model::getInstance();
    Platform *p = platform();
    if (isTablet()) {
        // Without a selected polygon no request is sent and the present rows stay.
        Graphic *parcel = model->selectedGraphic();
        if (!parcel || parcel->geometry().type() != Geometry::Type::Polygon)
            return;
        (new ServicesLookup(p->network, p->settings, p))->buffer(parcel->geometry());
        return;
    }
    // findParcel() does not turn the indicator on itself, so it is done before the call. The
    // platform object is the lookup's parent, which lets the chain go on after this screen closes.
    model->setBusyVisible(true);
    (new ServicesLookup(p->network, p->settings, p))->findParcel(model->pin());
}

void ServicesView::goBack()
{
    if (navigator())
        navigator()->popView();
}

void ServicesView::openLink(const QString &url)
{
    if (url.isEmpty())
        return;
    // A second quick tap lands on the page the first one opened (phones) or reloads it there.
    if (isPhone() && !isActive())
        return;
    // Android opens PDF documents in the system browser.
    WebPageOpener::open(this, {url, QString(), QStringLiteral("Services"), true,
                               url.endsWith(QLatin1String(".pdf"))});
}

// ---- the catalogue

QList<ServicesView::ServiceEntry> ServicesView::readConfig(const QByteArray &xml)
{
    // An attribute missing from an element becomes an empty string. On malformed XML the entries
    // read before the error are kept and returned.
    QList<ServiceEntry> entries;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            reader.name() != QLatin1String("service"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        entries.append({a.value(QLatin1String("layerId")).toString(),
                        a.value(QLatin1String("title")).toString(),
                        a.value(QLatin1String("labels")).toString(),
                        a.value(QLatin1String("urls")).toString(),
                        a.value(QLatin1String("category")).toString()});
    }
    if (reader.hasError())
        qCWarning(lcViews) << "service catalogue:" << reader.errorString();
    return entries;
}

const QList<ServicesView::ServiceEntry> &ServicesView::config()
{
    // Read once, on the first call. If the file cannot be opened, the catalogue stays empty for
    // the rest of the run.
    static const QList<ServiceEntry> entries = [] {
        QFile file(QStringLiteral(":/services.xml"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcViews) << "no service catalogue";
            return QList<ServiceEntry>();
        }
        return readConfig(file.readAll());
    }();
    return entries;
}

// ---- the rows

QVariantList ServicesView::buildRows(const QList<IdentifyResult> &results,
                                     const QList<ServiceEntry> &catalogue, const QUrl &countyWeb)
{
    QVariantList rows;
    // Hold the values of the last label handled, across hits and entries, so that headings appear
    // only on a change. Labels x, x, y under one category and title give the rows category, title,
    // x, y. Just neighbours are compared: x, y, x gives x twice.
    QString lastCategory, lastTitle, lastLabel;
    for (const IdentifyResult &result : results) {
        // The catalogue keeps ids as text, so the match is textual: 7 matches "7" but not "07".
        const QString layerId = QString::number(result.layerId);
        const QVariantMap &attributes = result.feature.attributes;
        for (const ServiceEntry &entry : catalogue) {
            if (entry.layerId != layerId)
                continue;
            // Labels and addresses are paired by position, and the labels set the count. With
            // labels "a;b" and urls "/x", a gets the link and b, for which value() returns an
            // empty string, becomes plain text.
            const QStringList labels = entry.labels.split(QLatin1Char(';'));
            const QStringList urls = entry.urls.split(QLatin1Char(';'));
            for (qsizetype i = 0; i < labels.size(); ++i) {
                const QString title = getLabel(entry.title, attributes);
                const QString label = getLabel(labels.at(i), attributes);
                QString url = getLabel(urls.value(i), attributes);
                // Skipped before the headings are added, so an entry whose labels all come out
                // empty leaves no heading behind.
                if (label.isEmpty())
                    continue;
                // A leading slash marks a path on the county's web site: "/a/b" is appended to
                // countyWeb as "a/b". Other addresses stay as they are.
                if (url.startsWith(QLatin1Char('/')))
                    url = MapRequests::appendPath(countyWeb, url.mid(1)).toString();
                if (entry.category != lastCategory)
                    rows.append(
                        QVariantMap{{kType, QStringLiteral("category")}, {kLabel, entry.category}});
                if (title != lastTitle)
                    rows.append(QVariantMap{{kType, QStringLiteral("title")}, {kLabel, title}});
                // The title is compared too, so the same label under a new title still gets its
                // row.
                if (label != lastLabel || title != lastTitle) {
                    if (url.isEmpty()) {
                        rows.append(QVariantMap{{kType, kLabel},
                                                {kLabel, QStringLiteral("<p>") + escaped(label) +
                                                             QStringLiteral("</p>")}});
                    } else {
                        // The markup carries the escaped address, while the separate url entry
                        // keeps it unescaped for opening.
                        rows.append(
                            QVariantMap{{kType, kLabel},
                                        {kLabel, QStringLiteral("<a href='") + escaped(url) +
                                                     QStringLiteral("' target='_blank'>") +
                                                     escaped(label) + QStringLiteral("</a>")},
                                        {kUrl, url}});
                    }
                }
                lastCategory = entry.category;
                lastTitle = title;
                lastLabel = label;
            }
        }
    }
    return rows;
}
