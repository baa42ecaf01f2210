/*
 * Answers the county's web addresses from one in-memory data set. The constructor derives lookup
 * tables from that data, and `route` then picks a handler by path, falling through to a not-found
 * reply. Street searches run over the sorted name list built at construction, and development-plan
 * links are matched through file names computed by the same function that indexes them. Rendered
 * bytes go through shared caches under one mutex, because drawing requests may arrive on several
 * threads at once.
 */
#include "Services.h"

#include "Encoder.h"
#include "Remoting.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>

// `county` is kept by reference and must outlive this object. The hash tables store positions in
// its lists, so those lists must not be reordered or shortened afterwards. The cache bounds count
// kilobytes, matching the cost given in `cachedBytes`: 256 * 1024 allows 256 MB of tiles.
// `m_remoting` takes `m_db`, which the header declares earlier and which is therefore built first
// and destroyed last.
Services::Services(const County::Data &county)
    : m_county(county), m_db(county), m_painter(county), m_tiles(256 * 1024), m_outputs(64 * 1024),
      m_documents(32 * 1024), m_remoting(std::make_unique<Remoting>(m_db))
{
    for (const County::Street &s : county.streets)
        m_sortedStreets << s.fullName;
    // `std::unique` drops only adjacent repeats, so the sort has to come first; the binary search
    // in `streetsStartingWith` relies on the same order.
    std::sort(m_sortedStreets.begin(), m_sortedStreets.end());
    m_sortedStreets.erase(std::unique(m_sortedStreets.begin(), m_sortedStreets.end()),
                          m_sortedStreets.end());
    for (const County::Photo &p : county.photos)
        m_photoPaths.insert(p.imageDir + '/' + p.imageName);
    // Both document numbers of a deed lead to the same index. Empty numbers are left out, and when
    // a number occurs twice the later deed replaces the earlier one.
    for (int i = 0; i < county.deeds.size(); ++i)
        for (const QString &doc : {county.deeds[i].deedDocNum, county.deeds[i].bomDocNum})
            if (!doc.isEmpty())
                m_deedByDocument.insert(doc, i);
    for (int i = 0; i < county.serviceFeatures.size(); ++i) {
        const County::ServiceFeature &f = county.serviceFeatures[i];
        if (f.layerId != MapCatalog::DevelopmentPlans)
            continue;
        const QString name = developmentPlanDocument(f.attributes.value("CASE").toString(),
                                                     f.attributes.value("CASE_YEAR").toInt());
        // Plans without a document yield an empty name and stay out of the table. Keys are lower
        // case, so a lookup must lower-case its name too.
        if (!name.isEmpty())
            m_planByDocument.insert(name.toLower(), i);
    }
}

// Defined here rather than in the header because destroying the `unique_ptr` needs the complete
// `Remoting` type, which the header only forward-declares.
Services::~Services() = default;

// Tests run top to bottom and the first match answers. Some paths match exactly and others ignore
// case, so a new address must choose one deliberately.
HttpReply Services::route(const HttpRequest &req)
{
    const QString path = req.path;
    if (path == QLatin1String("/probe"))
        return HttpReply::withStatus(200, "OK");
    if (path == QLatin1String("/talvo_mobile/config.txt"))
        return HttpReply::bytes(configFile(req.baseUrl), "text/plain; charset=utf-8");
    if (path == QLatin1String(Remoting::Path))
        return m_remoting->handle(req);
    if (path == QLatin1String("/php/android/GetStreets.php"))
        return streetList(req);
    if (path.startsWith(QLatin1String("/arcgis/rest/"), Qt::CaseInsensitive)) {
        // 13 is the length of "/arcgis/rest/". Empty parts are skipped, so doubled or trailing
        // slashes do not change the segments. The prefix test ignores case because `configFile`
        // writes it as "/ArcGIS/rest/".
        const QStringList segments = path.mid(13).split('/', Qt::SkipEmptyParts);
        return rest(req, segments);
    }
    if (path == QLatin1String("/cbk"))
        return streetView(req);
    // Must precede the plain "/" test, which would otherwise answer viewer requests with the index
    // page.
    if (path == QLatin1String("/") && req.hasParam("panoid"))
        return viewer(req);
    if (path == QLatin1String("/"))
        return index(req);
    if (path.compare(QLatin1String("/realestate/Account.asp"), Qt::CaseInsensitive) == 0)
        return taxPage(req);
    if (path.compare(QLatin1String("/realestate/Bill.asp"), Qt::CaseInsensitive) == 0)
        return billPage(req);
    if (path.startsWith(QLatin1String("/realestate/photos/mvideo/"), Qt::CaseInsensitive)) {
        // 26 is the length of the prefix. Exactly one directory and one file name must remain; a
        // deeper or shorter path is not found.
        const QStringList parts = path.mid(26).split('/');
        if (parts.size() == 2)
            return photo(parts[0], parts[1]);
        return HttpReply::notFound();
    }
    if (path.compare(QLatin1String("/tarnivel/pdfview.aspx"), Qt::CaseInsensitive) == 0)
        return deedDocument(req);
    if (path.startsWith(QLatin1String("/DevelopmentPlansReview/"), Qt::CaseInsensitive))
        return developmentPlan(path.mid(24));
    return HttpReply::notFound();
}

QByteArray Services::configFile(const QString &baseUrl) const
{
    auto entry = [&](const QString &service, const QString &type, const QString &id,
                     const QString &name, bool visible) {
        // Both "tiled" and "dynamic" layers live on a MapServer; "image" alone selects an
        // ImageServer.
        const QString kind = type == QLatin1String("image") ? "ImageServer" : "MapServer";
        return QJsonObject{{"url", baseUrl + "/ArcGIS/rest/services/" + service + "/" + kind},
                           {"id", id},
                           {"name", name},
                           {"type", type},
                           {"visible", visible}};
    };
    QJsonObject services = entry("Services", "dynamic", "services", "Public Services", false);
    services.insert("opacity", 0.6);
    services.insert("visibleLayers", QJsonArray{MapCatalog::Elementary, MapCatalog::Fire});
    QJsonObject parcels = entry("Parcels", "dynamic", "parcels", "Parcels", true);
    parcels.insert("opacity", 1.0);
    QJsonObject labels = entry("Labels", "dynamic", "labels", "Labels", true);
    labels.insert("opacity", 1.0);
    QJsonObject hydro = entry("Hydrography", "tiled", "hydrography", "Streams and Lakes", false);
    hydro.insert("opacity", 0.8);
    QJsonObject elevation = entry("Elevation", "image", "elevation", "Shaded Relief", false);
    elevation.insert("opacity", 0.5);
    const QJsonObject config{
        {"BaseMapLayers", QJsonArray{entry("BaseMap", "tiled", "baseMap", "Base Map", true)}},
        // Oldest first, newest last; the newest answers the coverage count.
        {"ImageLayers",
         QJsonArray{entry("Orthos1999", "tiled", "orthos1999", "1999 Aerials", false),
                    entry("Orthos2005", "tiled", "orthos2005", "2005 Aerials", false),
                    entry("Orthos2010", "tiled", "orthos2010", "2010 Aerials", false),
                    entry("Orthos2013", "image", "orthos2013", "2013 Aerials", false)}},
        {"OperationalLayers", QJsonArray{hydro, elevation, services, parcels, labels}},
    };
    return QJsonDocument(config).toJson(QJsonDocument::Indented);
}

QStringList Services::streetsStartingWith(const QString &text) const
{
    QStringList found;
    // Names sharing a prefix lie together in sorted order, starting at the first name not less
    // than `text`, so the loop can stop at the first mismatch. Matching is case-sensitive, and an
    // empty `text` yields the first MaxStreets names.
    auto it = std::lower_bound(m_sortedStreets.cbegin(), m_sortedStreets.cend(), text);
    for (; it != m_sortedStreets.cend() && it->startsWith(text) && found.size() < MaxStreets; ++it)
        found << *it;
    return found;
}

QString Services::developmentPlanDocument(const QString &caseNumber, int year)
{
    // The folders and file names that the development-plan links of the services screen build.
    static const QHash<QString, QString> folders = {{"GH", "GroupHousing"},
                                                    {"MP", "MasterPlan"},
                                                    {"S", "Subdivision"},
                                                    {"SP", "SitePlan"},
                                                    {"SU", "SpecialUse"}};
    const QStringList parts = caseNumber.split('-');
    // The size test guards `parts[1]` below. A case number without a dash, an unknown type or a
    // year before 2004 has no document.
    if (year < 2004 || parts.size() < 2 || !folders.contains(parts[0]))
        return {};
    const QString number = parts[1];
    // Case "MP-12" of 2009 gets one padding zero and becomes
    // "2009/PlanSubmittalMapsByType/MasterPlan/MP-012-09.pdf"; from 2010 on the folder is spelled
    // "PlansSubmittalMapsByType". The second `arg` call fills its places in one pass, so a percent
    // sign in the case number is not taken for a place marker.
    return QStringLiteral("%1/%2/%3/%4-%5%6-%7.pdf")
        .arg(year)
        .arg(QString(year >= 2010 ? "PlansSubmittalMapsByType" : "PlanSubmittalMapsByType"),
             folders.value(parts[0]), parts[0], QString(std::abs(number.size() - 3), '0'), number,
             QString::number(year).mid(2, 2));
}

HttpReply Services::streetList(const HttpRequest &req) const
{
    QJsonArray list;
    const QString text = req.param("text");
    for (const QString &name : streetsStartingWith(text))
        list << QJsonObject{{"FULL_STREET_NAME", name}};
    // The street-list service answers as text, as the PHP page does.
    return HttpReply::bytes(QJsonDocument(list).toJson(QJsonDocument::Compact),
                            "text/html; charset=utf-8");
}

QByteArray Services::cachedBytes(QCache<QString, QByteArray> &cache, const QString &key,
                                 const std::function<QByteArray()> &make)
{
    {
        const QMutexLocker lock(&m_cacheLock);
        // The copy is made while the lock is held, since another thread's insert could evict and
        // delete the cached object once it is released.
        if (const QByteArray *cached = cache.object(key))
            return *cached;
    }
    const QByteArray bytes = make();
    // Two threads that miss the same key both run `make`, and the later insert replaces the
    // earlier entry, so `make` must give equivalent bytes each time. The reply uses the local
    // `bytes`, because QCache deletes an object at once when its cost exceeds the whole bound. The
    // minimum cost of 1 keeps entries under a kilobyte from counting as free.
    const QMutexLocker lock(&m_cacheLock);
    // QCache counts cost in ints; kilobytes keep large bounds in range.
    cache.insert(key, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size() / 1024));
    return bytes;
}

HttpReply Services::featureSetAmf(const QVariantMap &featureSet) const
{
    // The map server's AMF reply: one AMF 3 anonymous object shaped as the JSON FeatureSet.
    return HttpReply::bytes(amf::Encoder::encodeAmf3(amf::Value::fromVariant(featureSet)),
                            "application/x-amf");
}
