#pragma once

#include "County.h"
#include "CountyDatabase.h"
#include "Http.h"
#include "MapCatalog.h"
#include "MapPainter.h"

#include <QCache>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <functional>
#include <memory>

class Remoting;

// Every handler of the county's addresses; the server's front hands each request to `route`.
class Services
{
public:
    explicit Services(const County::Data &county);
    ~Services();

    HttpReply route(const HttpRequest &req);
    // Whether the request only draws (a tile, an exported map or image): `route` may answer
    // such requests on any thread, several at once; every other request stays on one thread.
    static bool drawsOnly(const HttpRequest &req);

    // The layer configuration file, with every address on `baseUrl`.
    QByteArray configFile(const QString &baseUrl) const;
    // Streets whose FULL_STREET_NAME begins with `text`, in name order, at most MaxStreets.
    QStringList streetsStartingWith(const QString &text) const;
    static constexpr int MaxStreets = 50;
    // Where a development plan's document lies under /DevelopmentPlansReview/, as the links of
    // the services screen name it ("2010/PlansSubmittalMapsByType/SitePlan/SP-005-10.pdf");
    // empty for a plan without a document.
    static QString developmentPlanDocument(const QString &caseNumber, int year);

private:
    HttpReply streetList(const HttpRequest &req) const;
    HttpReply rest(const HttpRequest &req, const QStringList &segments);
    HttpReply mapServer(const HttpRequest &req, const MapCatalog::Service &svc,
                        const QStringList &rest);
    HttpReply imageServer(const HttpRequest &req, const MapCatalog::Service &svc,
                          const QStringList &rest);
    HttpReply geometryServer(const HttpRequest &req, const QStringList &rest) const;
    HttpReply tile(const MapCatalog::Service &svc, const QStringList &rest);
    HttpReply exportMap(const HttpRequest &req, const MapCatalog::Service &svc);
    HttpReply exportImage(const HttpRequest &req, const MapCatalog::Service &svc);
    HttpReply query(const HttpRequest &req, const MapCatalog::Service &svc, int layerId);
    HttpReply identify(const HttpRequest &req, const MapCatalog::Service &svc);
    HttpReply imageQuery(const HttpRequest &req, const MapCatalog::Service &svc) const;
    HttpReply output(const QString &name);
    // An exported image as bytes (f=image) or as a JSON description with its href (f=json).
    HttpReply imageReply(const HttpRequest &req, const QImage &img, const QRectF &extent,
                         const char *prefix);
    HttpReply featureSetAmf(const QVariantMap &featureSet) const;
    HttpReply streetView(const HttpRequest &req) const;
    HttpReply viewer(const HttpRequest &req) const;
    HttpReply taxPage(const HttpRequest &req) const;
    HttpReply billPage(const HttpRequest &req) const;
    HttpReply photo(const QString &dir, const QString &name);
    HttpReply deedDocument(const HttpRequest &req);
    // `name`: the path after "/DevelopmentPlansReview/".
    HttpReply developmentPlan(const QString &name);
    HttpReply index(const HttpRequest &req) const;
    // The bytes cached under `key`, else `make()`'s, kept there for the next time. `make` runs
    // unlocked, so that drawings on several threads go on at once.
    QByteArray cachedBytes(QCache<QString, QByteArray> &cache, const QString &key,
                           const std::function<QByteArray()> &make);

    // Features of a layer as (geometry ring or line, attributes by field name).
    struct Feature
    {
        int objectId = 0;
        QPolygonF shape;
        bool closed = true;
        QVariantMap attributes;
    };
    // `near`: only features whose bounds may meet it; none: every feature.
    QList<Feature> features(const MapCatalog::Service &svc, int layerId, const QRectF *near,
                            const QSet<int> *objectIds = nullptr) const;

    const County::Data &m_county;
    CountyDatabase m_db;
    MapPainter m_painter;
    QStringList m_sortedStreets;
    QSet<QString> m_photoPaths;           // "dir/name"
    QHash<QString, int> m_deedByDocument; // deed and map document numbers
    QHash<QString, int> m_planByDocument; // "2010/…/SP-005-10.pdf" in lower case: feature index
    QMutex m_cacheLock; // the caches and m_nextOutput: drawings fill them from several threads
    QCache<QString, QByteArray> m_tiles;
    QCache<QString, QByteArray> m_outputs; // exported images handed out by href
    QCache<QString, QByteArray> m_documents;
    int m_nextOutput = 1;
    std::unique_ptr<Remoting> m_remoting;
};
