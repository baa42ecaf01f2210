// GeoServices REST: map services (tiled and dynamic), image services, the geometry service.
#include "CountyGeometry.h"
#include "Services.h"
#include "StatePlane.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace MapCatalog;

namespace {

// Query cuts its feature list at this number and flags the cut; its counts and id lists aren't
// cut.
constexpr int MaxRecordCount = 1000;
// Bounds the memory of one export: 4096 by 4096 pixels at 4 bytes each are 64 MiB.
constexpr int MaxImageSide = 4096;

// The code travels inside the JSON body; a client has to look for the "error" member to tell a
// failure from a result.
HttpReply restError(int code, const QString &message, const QStringList &details = {})
{
    return HttpReply::json(QJsonDocument(
        QJsonObject{{"error", QJsonObject{{"code", code},
                                          {"message", message},
                                          {"details", QJsonArray::fromStringList(details)}}}}));
}

QJsonObject spatialReference(int wkid = StatePlane::Wkid)
{
    return {{"wkid", wkid}, {"latestWkid", wkid}};
}

QJsonObject layerSummary(const Layer &l)
{
    return {{"id", l.id},
            {"name", l.name},
            {"parentLayerId", l.parentId},
            {"defaultVisibility", l.defaultVisibility},
            {"subLayerIds", l.subLayerIds.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                    : QJsonValue(QJsonArray::fromVariantList([&] {
                                                          QVariantList v;
                                                          for (int id : l.subLayerIds)
                                                              v << id;
                                                          return v;
                                                      }()))},
            {"minScale", 0},
            {"maxScale", 0}};
}

// Related layers are looked up by id in the service: a child id it doesn't know is left out, and
// an unknown parent id gives null. A layer without fields reports null for them, not an empty
// array.
QJsonObject layerDetails(const Service &svc, const Layer &l)
{
    QJsonArray subs;
    for (int id : l.subLayerIds)
        if (const Layer *s = svc.layer(id))
            subs << QJsonObject{{"id", s->id}, {"name", s->name}};
    QJsonValue parent = QJsonValue::Null;
    if (const Layer *p = svc.layer(l.parentId))
        parent = QJsonObject{{"id", p->id}, {"name", p->name}};
    QJsonValue fields = QJsonValue::Null;
    if (!l.fields.isEmpty()) {
        QJsonArray a;
        for (const Field &f : l.fields)
            a << QJsonObject{{"name", f.name}, {"type", f.type}, {"alias", f.alias}};
        fields = a;
    }
    QJsonObject o{{"currentVersion", 10.11},
                  {"id", l.id},
                  {"name", l.name},
                  {"type", l.type},
                  {"description", ""},
                  {"copyrightText", "Tarv County"},
                  {"parentLayer", parent},
                  {"subLayers", subs},
                  {"minScale", 0},
                  {"maxScale", 0},
                  {"defaultVisibility", l.defaultVisibility},
                  {"extent", CountyGeometry::envelopeJson(County::MapExtent)},
                  {"hasAttachments", false},
                  {"htmlPopupType", "esriServerHTMLPopupTypeNone"},
                  {"displayField", l.displayField},
                  {"typeIdField", QJsonValue::Null},
                  {"fields", fields},
                  {"relationships", QJsonArray{}},
                  {"capabilities", "Map,Query,Data"}};
    if (!l.geometryType.isEmpty())
        o.insert("geometryType", l.geometryType);
    return o;
}

// Clients work out tile numbers from these values, so size, origin and resolutions must be the
// ones tile uses: both read TileSize, tileOrigin and lods.
QJsonObject tileInfo(const QString &format)
{
    QJsonArray lods;
    for (const Lod &l : MapCatalog::lods())
        lods << QJsonObject{{"level", l.level}, {"resolution", l.resolution}, {"scale", l.scale}};
    const QPointF o = tileOrigin();
    return {{"rows", TileSize},
            {"cols", TileSize},
            {"dpi", TileDpi},
            {"format", format},
            {"compressionQuality", 75},
            {"origin", QJsonObject{{"x", o.x()}, {"y", o.y()}}},
            {"spatialReference", spatialReference()},
            {"lods", lods}};
}

// Both tile and the tile scheme of mapServer ask here whether to use JPEG; a new aerial look has
// to be added, or its tiles go out as PNG.
bool isAerial(Look look)
{
    return look == Look::Aerial1999 || look == Look::Aerial2005 || look == Look::Aerial2010 ||
           look == Look::Aerial2013;
}

QByteArray encode(const QImage &img, const QByteArray &format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format.constData(), format == "JPG" ? 80 : -1);
    return bytes;
}

// Where the service's kind ("MapServer", …) stands in the segments after "/arcgis/rest/"; -1
// when no segment names one.
int kindIndex(const QStringList &seg)
{
    // Starts at 1 because segment 0 is "services". For services/Parcels/MapServer/3/query the
    // result is 2. The segments between 0 and the result make up the service's name, so callers
    // refuse a result below 2, which leaves no name.
    for (int i = 1; i < seg.size(); ++i)
        if (seg[i].endsWith("Server", Qt::CaseInsensitive))
            return i;
    return -1;
}

// Extent of an export, widened to the image's aspect ratio as servers do.
QRectF fitExtent(const QRectF &bbox, QSize size)
{
    // The coarser of the two resolutions wins, so the box asked for is kept whole. A box of 1000
    // by 500 for 400 by 400 pixels gives 2.5 feet per pixel; the width stays 1000 and the height
    // grows to 1000, by 250 on either side.
    const double res = std::max(bbox.width() / size.width(), bbox.height() / size.height());
    const QPointF c = bbox.center();
    const double w = res * size.width(), h = res * size.height();
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

bool readSize(const QString &text, QSize *size)
{
    // Parts after the second are ignored. The size is written even when the result is false, so a
    // caller must not use it then. A side of zero is refused because fitExtent divides by both
    // sides.
    const QStringList p = text.split(',');
    if (p.size() < 2)
        return false;
    bool okW = false, okH = false;
    *size = QSize(p[0].trimmed().toInt(&okW), p[1].trimmed().toInt(&okH));
    return okW && okH && size->width() > 0 && size->height() > 0 && size->width() <= MaxImageSide &&
           size->height() <= MaxImageSide;
}

// The bbox and size of an export, the extent widened to the image; an error reply when unreadable.
std::optional<HttpReply> readExport(const HttpRequest &req, QRectF *extent, QSize *size)
{
    const CountyGeometry::Shape bbox = CountyGeometry::parse(req.param("bbox"));
    *size = QSize(400, 400);
    // The default of 400 by 400 holds just when the parameter is absent; a size that is present
    // but unreadable is an error.
    if (req.hasParam("size") && !readSize(req.param("size"), size))
        return restError(400, "Invalid or missing input parameters.", {"size"});
    // A box without area is refused before it reaches fitExtent; a single point, for one, would
    // give a resolution of zero and an extent of no size.
    if (!bbox.isValid() || bbox.bounds().isEmpty())
        return restError(400, "Invalid or missing input parameters.", {"bbox"});
    *extent = fitExtent(bbox.bounds(), *size);
    return std::nullopt;
}

// The optional search shape of a query (`geometry`, `geometryType`, `inSR`) in 2264; an error
// reply when unreadable. Without `geometry` the shape stays invalid: no spatial filter.
std::optional<HttpReply> readQueryGeometry(const HttpRequest &req, CountyGeometry::Shape *shape)
{
    if (req.param("geometry").isEmpty())
        return std::nullopt;
    *shape = CountyGeometry::parse(req.param("geometry"), req.param("geometryType"));
    if (!shape->isValid())
        return restError(400, "Unable to complete operation.", {"Invalid geometry"});
    // An inSR of 0 is taken as 2264, and no projection is made. The shape's own reference isn't
    // consulted here, unlike in identify.
    const int inSR = CountyGeometry::parseWkid(req.param("inSR"));
    bool ok = true;
    if (inSR && inSR != StatePlane::Wkid)
        *shape = CountyGeometry::project(*shape, inSR, StatePlane::Wkid, &ok);
    if (!ok)
        return restError(400, "Unable to complete operation.", {"Unknown inSR"});
    return std::nullopt;
}

// The feature layers the request names; groups stand for their children.
QSet<int> expand(const Service &svc, const QList<int> &ids)
{
    QSet<int> out;
    QList<int> todo = ids;
    while (!todo.isEmpty()) {
        const int id = todo.takeFirst();
        const Layer *l = svc.layer(id);
        // Unknown ids fall out here, and an id already taken isn't followed again, so duplicates
        // and even a group listed within itself can't keep the loop running. A group's own id
        // stays in the result next to its children's.
        if (!l || out.contains(id))
            continue;
        out.insert(id);
        todo << l->subLayerIds;
    }
    return out;
}

QSet<int> defaultLayers(const Service &svc)
{
    QSet<int> out;
    for (const Layer &l : svc.layers) {
        // A layer counts as visible when it and all groups above it are. The walk up ends at the
        // first parent id the service doesn't know, or at the first hidden ancestor.
        bool visible = l.defaultVisibility;
        for (const Layer *p = svc.layer(l.parentId); p && visible; p = svc.layer(p->parentId))
            visible = p->defaultVisibility;
        if (visible)
            out.insert(l.id);
    }
    return out;
}

QList<int> readIds(const QString &text)
{
    QList<int> ids;
    // Parts that aren't whole numbers are skipped without an error: "1, 2,x" gives 1 and 2.
    // Duplicates stay in the list.
    for (const QString &t : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = t.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QSet<int> exportLayers(const Service &svc, const QString &layersParam)
{
    if (layersParam.isEmpty())
        return defaultLayers(svc);
    // With defaults {0, 1} and plain layers, "show:2" gives {2}, "hide:1" gives {0} and
    // "include:2" gives {0, 1, 2}; another mode gives the defaults. Since the ids are expanded
    // first, hiding a group takes its children away as well.
    const QString mode = layersParam.section(':', 0, 0).toLower();
    const QSet<int> ids = expand(svc, readIds(layersParam.section(':', 1)));
    QSet<int> result = defaultLayers(svc);
    if (mode == "show")
        return ids;
    if (mode == "hide" || mode == "exclude")
        return result.subtract(ids);
    if (mode == "include")
        return result.unite(ids);
    return result;
}

// The text form that identify sends: the word "Null" for a missing value, and doubles with up to
// 15 significant digits, so 0.25 stays "0.25".
QString attributeText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("Null");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Query uses this in place of attributeText, so that numbers remain numbers and a missing value is
// a JSON null.
QJsonValue attributeJson(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QJsonValue::Null;
    return QJsonValue::fromVariant(v);
}

} // namespace

// Gathers candidates, not final answers. Streets and service features are compared with the box by
// their bounding rectangles, and the object ids are used for parcels alone, and just when no box
// is given; callers must test the exact shape and the ids afterwards. A null near means no spatial
// limit, and a layer without fields gives nothing.
QList<Services::Feature> Services::features(const Service &svc, int layerId, const QRectF *near,
                                            const QSet<int> *objectIds) const
{
    QList<Feature> out;
    const Layer *layer = svc.layer(layerId);
    if (!layer || layer->fields.isEmpty())
        return out;
    const bool parcels = (svc.name == "Parcels" && layerId == ParcelPolygons) ||
                         (svc.name == "BaseMap" && layerId == 1);
    const bool streets = (svc.name == "Parcels" && layerId == Centerlines) ||
                         (svc.name == "BaseMap" && layerId == 0);
    if (parcels) {
        QList<int> idx;
        // Parcel object ids are positions plus one: {7, 3} leads to positions 6 and 2, and sorting
        // makes them 2, 6. The set has no order of its own, so without the sort the order of a
        // reply could vary. Ids outside 1 to size are dropped before they could index past the
        // list.
        if (objectIds && !near) {
            for (int id : *objectIds)
                if (id >= 1 && id <= m_county.parcels.size())
                    idx << id - 1;
            std::sort(idx.begin(), idx.end());
        } else if (near) {
            idx = m_painter.parcelsIn(*near);
        } else {
            for (int i = 0; i < m_county.parcels.size(); ++i)
                idx << i;
        }
        for (int i : idx) {
            const County::Parcel &p = m_county.parcels[i];
            out << Feature{p.objectId,
                           p.ring,
                           true,
                           {{"OBJECTID", p.objectId},
                            {"PIN_NUM", p.pin},
                            {"SITE_ADDRESS", p.siteAddress},
                            {"ST_NUM", p.stNum},
                            {"FULL_STREET_NAME", m_county.streets[p.street].fullName},
                            {"ACRES", p.acres},
                            {"CITY_DECODE", m_county.neighbourhoods[p.neighbourhood].city}}};
        }
    } else if (streets) {
        for (const County::Street &s : m_county.streets) {
            if (near && !CountyGeometry::overlaps(s.line.boundingRect(), *near))
                continue;
            // A null string is turned into an empty variant, because in Qt 6 a QVariant that holds
            // a null QString doesn't count as null, and the value would go out as an empty text
            // instead.
            auto text = [](const QString &v) { return v.isNull() ? QVariant() : QVariant(v); };
            out << Feature{s.id + 1,
                           s.line,
                           false,
                           {{"OBJECTID", s.id + 1},
                            {"FULL_STREET_NAME", s.fullName},
                            {"DIR_PREFIX", text(s.prefix)},
                            {"ST_NAME", s.name},
                            {"ST_TYPE", s.type},
                            {"DIR_SUFFIX", text(s.suffix)}}};
        }
    } else if (svc.name == "Services") {
        for (const County::ServiceFeature &f : m_county.serviceFeatures)
            if (f.layerId == layerId &&
                (!near || CountyGeometry::overlaps(f.ring.boundingRect(), *near)))
                out << Feature{f.objectId, f.ring, true, f.attributes};
    }
    return out;
}

bool Services::drawsOnly(const HttpRequest &req)
{
    // The answer is true for requests whose whole work is a picture: tile and export of a map
    // service, exportImage of an image service. The names tested here must stay in step with the
    // dispatch in mapServer and imageServer.
    if (!req.path.startsWith(QLatin1String("/arcgis/rest/services/"), Qt::CaseInsensitive))
        return false;
    // The prefix "/arcgis/rest/" is 13 characters, so the first segment is "services", as
    // kindIndex expects. "/arcgis/rest/services/BaseMap/MapServer/tile/3/10/12" has its kind at 2
    // and its operation at 3.
    const QStringList seg = req.path.mid(13).split('/', Qt::SkipEmptyParts);
    const int kindAt = kindIndex(seg);
    if (kindAt < 2 || kindAt + 1 >= seg.size())
        return false;
    const QString &kind = seg[kindAt];
    const QString &op = seg[kindAt + 1];
    if (kind.compare("MapServer", Qt::CaseInsensitive) == 0)
        return op.compare("tile", Qt::CaseInsensitive) == 0 ||
               op.compare("export", Qt::CaseInsensitive) == 0;
    return kind.compare("ImageServer", Qt::CaseInsensitive) == 0 &&
           op.compare("exportImage", Qt::CaseInsensitive) == 0;
}

HttpReply Services::rest(const HttpRequest &req, const QStringList &seg)
{
    if (seg.size() >= 3 && seg[0].compare("directories", Qt::CaseInsensitive) == 0)
        return output(seg.last());
    if (seg.isEmpty() || seg[0].compare("services", Qt::CaseInsensitive) != 0)
        return HttpReply::notFound();
    if (seg.size() == 1) {
        QJsonArray list;
        for (const Service &s : MapCatalog::services())
            list << QJsonObject{{"name", s.name}, {"type", s.typeName()}};
        // The geometry service is added to the catalog's list by hand, and it has its own branch
        // below, ahead of the catalog lookup.
        list << QJsonObject{{"name", "Utilities/Geometry"}, {"type", "GeometryServer"}};
        return HttpReply::json(QJsonDocument(QJsonObject{
            {"currentVersion", 10.11}, {"folders", QJsonArray{"Utilities"}}, {"services", list}}));
    }
    const int kindAt = kindIndex(seg);
    if (kindAt < 2)
        return HttpReply::notFound();
    // Joined with slashes because a name may include its folder: for
    // services/Utilities/Geometry/GeometryServer the kind is at 3 and the name is
    // "Utilities/Geometry".
    const QString name = seg.mid(1, kindAt - 1).join('/');
    const QString kind = seg[kindAt];
    const QStringList rest = seg.mid(kindAt + 1);
    if (kind.compare("GeometryServer", Qt::CaseInsensitive) == 0) {
        if (name.compare("Utilities/Geometry", Qt::CaseInsensitive) != 0)
            return HttpReply::notFound();
        return geometryServer(req, rest);
    }
    const Service *svc = MapCatalog::service(name, kind);
    if (!svc)
        return HttpReply::notFound();
    return svc->kind == Kind::Image ? imageServer(req, *svc, rest) : mapServer(req, *svc, rest);
}

HttpReply Services::mapServer(const HttpRequest &req, const Service &svc, const QStringList &rest)
{
    if (rest.isEmpty()) {
        QJsonArray layers;
        for (const Layer &l : svc.layers)
            layers << layerSummary(l);
        QJsonObject o{{"currentVersion", 10.11},
                      {"serviceDescription", svc.description},
                      {"mapName", "Layers"},
                      {"description", svc.description},
                      {"copyrightText", "Tarv County"},
                      {"layers", layers},
                      {"tables",
                       [&] {
                           QJsonArray tables;
                           for (const Layer &t : svc.tables)
                               tables << QJsonObject{{"id", t.id}, {"name", t.name}};
                           return tables;
                       }()},
                      {"spatialReference", spatialReference()},
                      {"singleFusedMapCache", svc.kind == Kind::Tiled},
                      {"initialExtent", CountyGeometry::envelopeJson(County::MapExtent)},
                      {"fullExtent", CountyGeometry::envelopeJson(County::MapExtent)},
                      {"units", "esriFeet"},
                      {"supportedImageFormatTypes", "PNG32,PNG24,PNG,JPG"},
                      {"capabilities", "Map,Query,Data"},
                      {"maxRecordCount", MaxRecordCount},
                      {"maxImageHeight", MaxImageSide},
                      {"maxImageWidth", MaxImageSide}};
        // The tile scheme is announced for tiled services alone, in step with singleFusedMapCache
        // above and the check before tile below.
        if (svc.kind == Kind::Tiled)
            o.insert("tileInfo", tileInfo(isAerial(svc.look) ? "JPEG" : "PNG32"));
        return HttpReply::json(QJsonDocument(o));
    }
    // Words are tried as operations first; what is left has to be a layer id, so 3 gives the
    // details of layer 3 and 3/query searches it.
    const QString op = rest[0].toLower();
    if (op == "tile")
        return svc.kind == Kind::Tiled ? tile(svc, rest) : HttpReply::notFound();
    if (op == "export")
        return exportMap(req, svc);
    if (op == "identify")
        return identify(req, svc);
    if (op == "layers") {
        QJsonArray layers;
        for (const Layer &l : svc.layers)
            layers << layerDetails(svc, l);
        QJsonArray tables;
        for (const Layer &t : svc.tables)
            tables << layerDetails(svc, t);
        return HttpReply::json(QJsonDocument(QJsonObject{{"layers", layers}, {"tables", tables}}));
    }
    bool isId = false;
    const int id = rest[0].toInt(&isId);
    const Layer *layer = isId ? svc.layer(id) : nullptr;
    if (!layer)
        return restError(400, "Invalid or missing input parameters.", {"No layer " + rest[0]});
    if (rest.size() == 1)
        return HttpReply::json(QJsonDocument(layerDetails(svc, *layer)));
    if (rest.size() == 2 && rest[1].compare("query", Qt::CaseInsensitive) == 0)
        return query(req, svc, id);
    return HttpReply::notFound();
}

HttpReply Services::tile(const Service &svc, const QStringList &rest)
{
    // The list holds the word "tile", then level, row and column. The level is checked against the
    // table before it is used as an index.
    if (rest.size() != 4)
        return HttpReply::notFound();
    bool okL = false, okR = false, okC = false;
    const int level = rest[1].toInt(&okL), row = rest[2].toInt(&okR), col = rest[3].toInt(&okC);
    if (!okL || !okR || !okC || level < 0 || level >= lods().size() || row < 0 || col < 0)
        return HttpReply::notFound();
    const double span = lods()[level].resolution * TileSize;
    const QPointF o = tileOrigin();
    // Rows count downwards from the origin while y grows upwards, so the rectangle starts at the
    // tile's lower edge. With an origin of (0, 10000) and a span of 1000, row 2 and column 3 cover
    // x 3000 to 4000 and y 7000 to 8000.
    const QRectF extent(o.x() + col * span, o.y() - (row + 1) * span, span, span);
    // Tiles off the map are refused before the cache, so they are neither drawn nor stored.
    if (!extent.intersects(County::MapExtent))
        return HttpReply::notFound();
    const QByteArray format = isAerial(svc.look) ? "JPG" : "PNG";
    // The key needs just the service and the tile's position, because the look and the format
    // follow from the service.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(svc.name).arg(level).arg(row).arg(col);
    const QByteArray bytes = cachedBytes(m_tiles, key, [&] {
        return encode(m_painter.render(svc.look, extent, QSize(TileSize, TileSize)), format);
    });
    return HttpReply::bytes(bytes, format == "JPG" ? "image/jpeg" : "image/png");
}

HttpReply Services::exportMap(const HttpRequest &req, const Service &svc)
{
    QRectF extent;
    QSize size;
    if (const auto error = readExport(req, &extent, &size))
        return *error;
    for (const char *key : {"bboxSR", "imageSR"}) {
        // The extent is taken as 2264 without projecting, so another reference, or one that can't
        // be read, is refused here instead of drawing the wrong place. An absent or empty
        // parameter passes.
        const int wkid = CountyGeometry::parseWkid(req.param(key));
        if (req.hasParam(key) && !req.param(key).isEmpty() && wkid != StatePlane::Wkid)
            return restError(400, "Unable to complete operation.", {"Only wkid 2264 is served"});
    }
    const QSet<int> layers = exportLayers(svc, req.param("layers"));
    // The dpi the client draws at: lines and labels are drawn that much larger in pixels.
    bool dpiOk = false;
    const double dpi = req.param("dpi").toDouble(&dpiOk);
    // A dpi of twice TileDpi gives a ratio of 2. An absent or unreadable value, or one outside a
    // quarter to eight times TileDpi, falls back to 1 rather than being refused.
    const double ratio =
        dpiOk && dpi >= TileDpi / 4.0 && dpi <= TileDpi * 8.0 ? dpi / TileDpi : 1.0;
    QImage img = m_painter.render(svc.look, extent, size, layers, ratio);
    return imageReply(req, img, extent, "_ags_map");
}

HttpReply Services::imageReply(const HttpRequest &req, const QImage &img, const QRectF &extent,
                               const char *prefix)
{
    const QString format = req.param("format").toLower();
    const bool jpg = format == "jpg" || format == "jpeg";
    const QByteArray bytes = encode(img, jpg ? "JPG" : "PNG");
    const QByteArray mime = jpg ? "image/jpeg" : "image/png";
    const QString f = req.param("f").toLower();
    // Unless f asks for JSON the picture itself is the reply; otherwise the picture is stored and
    // the reply holds a link that output serves.
    if (f != "json" && f != "pjson")
        return HttpReply::bytes(bytes, mime);
    QString name;
    {
        // The lock covers the counter and the store together, and is released before the JSON is
        // built. The method output takes the same lock.
        const QMutexLocker lock(&m_cacheLock);
        name = QStringLiteral("%1%2.%3").arg(prefix).arg(m_nextOutput++).arg(jpg ? "jpg" : "png");
        // The cost is in KiB, with at least 1 so that a tiny picture still counts. The cache owns
        // the copy and deletes older pictures when its limit is passed, so a link can stop working
        // after a while.
        m_outputs.insert(name, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size() / 1024));
    }
    // The scale turns feet per pixel into metres with the US survey foot (1200/3937 m), then
    // divides by the size of one pixel in metres, 0.0254 / TileDpi. At one foot per pixel and a
    // TileDpi of 96 it would be about 1152.
    return HttpReply::json(QJsonDocument(QJsonObject{
        {"href", req.baseUrl + "/ArcGIS/rest/directories/arcgisoutput/" + name},
        {"width", img.width()},
        {"height", img.height()},
        {"extent", CountyGeometry::envelopeJson(extent)},
        {"scale", extent.width() / img.width() * (1200.0 / 3937.0) * TileDpi / 0.0254}}));
}

HttpReply Services::output(const QString &name)
{
    const QMutexLocker lock(&m_cacheLock);
    // The cache may delete this array at a later insert, so the pointer is used only while the
    // lock is held.
    const QByteArray *bytes = m_outputs.object(name);
    if (!bytes)
        return HttpReply::notFound();
    return HttpReply::bytes(*bytes, name.endsWith(".jpg") ? "image/jpeg" : "image/png");
}

HttpReply Services::identify(const HttpRequest &req, const Service &svc)
{
    CountyGeometry::Shape shape =
        CountyGeometry::parse(req.param("geometry"), req.param("geometryType"));
    if (!shape.isValid())
        return restError(400, "Unable to complete operation.", {"Invalid geometry"});
    const QStringList display = req.param("imageDisplay").split(',');
    CountyGeometry::Shape extentShape = CountyGeometry::parse(req.param("mapExtent"));
    // Both are needed to turn the tolerance from pixels into feet; of imageDisplay just the width
    // is read for that.
    if (display.size() < 2 || !extentShape.isValid())
        return restError(400, "Unable to complete operation.",
                         {"mapExtent and imageDisplay are required"});
    // The geometry and the extent are in `sr` (else the geometry's own reference), the features
    // in 2264.
    const int sr =
        req.param("sr").isEmpty() ? shape.wkid : CountyGeometry::parseWkid(req.param("sr"));
    // Shape and extent are projected together, before the tolerance is worked out, because the
    // extent's width has to be in feet by then.
    if (sr && sr != StatePlane::Wkid) {
        bool okShape = false, okExtent = false;
        shape = CountyGeometry::project(shape, sr, StatePlane::Wkid, &okShape);
        extentShape = CountyGeometry::project(extentShape, sr, StatePlane::Wkid, &okExtent);
        if (!okShape || !okExtent)
            return restError(400, "Unable to complete operation.",
                             {"Only wkid 2264 and 4326 are served"});
    }
    // At least 1, so that an unreadable or zero width doesn't lead to a division by zero. A
    // tolerance of 5 pixels on a map 2000 feet wide and 400 pixels across is 25 feet.
    const double width = std::max(1, display[0].toInt());
    const double tolerance =
        std::max(0.0, req.param("tolerance").toDouble()) * extentShape.bounds().width() / width;
    // The search shape grows by the tolerance: a point becomes a square around it.
    if (tolerance > 0) {
        // A point at (100, 200) with a tolerance of 25 becomes the square from (75, 175) to (125,
        // 225); other shapes go through buffer and end up as polygons.
        if (shape.type == CountyGeometry::Shape::Point) {
            const QPointF p = shape.parts[0][0];
            shape.type = CountyGeometry::Shape::Envelope;
            shape.parts = {QPolygonF(
                QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance))};
        } else {
            shape.parts = {CountyGeometry::buffer(shape.parts, tolerance)};
            shape.type = CountyGeometry::Shape::Polygon;
        }
    }
    const QString layersParam =
        req.param("layers").isEmpty() ? QStringLiteral("top") : req.param("layers");
    const QString mode = layersParam.section(':', 0, 0).toLower();
    const QList<int> ids = readIds(layersParam.section(':', 1));
    // Named ids win over the mode, so "all:3" searches layer 3 and its children. Without ids,
    // "all" takes the whole service and another mode the layers visible by default.
    QSet<int> wanted = ids.isEmpty() ? (mode == "all" ? expand(svc,
                                                               [&] {
                                                                   QList<int> all;
                                                                   for (const Layer &l : svc.layers)
                                                                       all << l.id;
                                                                   return all;
                                                               }())
                                                      : defaultLayers(svc))
                                     : expand(svc, ids);
    const bool returnGeometry =
        req.param("returnGeometry").compare("false", Qt::CaseInsensitive) != 0;
    QJsonArray results;
    for (const Layer &layer : svc.layers) {
        if (!wanted.contains(layer.id) || layer.fields.isEmpty())
            continue;
        const QRectF searchBounds = shape.bounds();
        const QList<Feature> candidates = features(svc, layer.id, &searchBounds);
        bool any = false;
        for (const Feature &f : candidates) {
            if (!CountyGeometry::intersects(shape, f.shape, f.closed))
                continue;
            any = true;
            QJsonObject attrs;
            QString displayAlias = layer.displayField;
            for (const Field &field : layer.fields) {
                if (field.name == layer.displayField)
                    displayAlias = field.alias;
                // Attributes are keyed by alias, not by field name as in query, and are all texts;
                // a geometry field gives the kind of shape in words.
                attrs.insert(field.alias, field.type == "esriFieldTypeGeometry"
                                              ? QString(f.closed ? "Polygon" : "Polyline")
                                              : attributeText(f.attributes.value(field.name)));
            }
            QJsonObject r{{"layerId", layer.id},
                          {"layerName", layer.name},
                          {"displayFieldName", displayAlias},
                          {"value", attributeText(f.attributes.value(layer.displayField))},
                          {"attributes", attrs},
                          {"geometryType", layer.geometryType}};
            // Features are kept in 2264 and go back in it, whatever sr the request used.
            if (returnGeometry) {
                CountyGeometry::Shape g;
                g.type =
                    f.closed ? CountyGeometry::Shape::Polygon : CountyGeometry::Shape::Polyline;
                g.parts = {f.shape};
                g.wkid = StatePlane::Wkid;
                r.insert("geometry", CountyGeometry::toJson(g));
            }
            results << r;
        }
        // In "top" mode the first layer with a hit ends the search, with all of that layer's hits
        // kept; the order of svc.layers decides which one counts as the top.
        if (any && mode == "top")
            break;
    }
    return HttpReply::json(QJsonDocument(QJsonObject{{"results", results}}));
}

HttpReply Services::query(const HttpRequest &req, const Service &svc, int layerId)
{
    const Layer *layer = svc.layer(layerId);
    if (!layer || layer->fields.isEmpty())
        return restError(400, "Unable to complete operation.", {"The layer holds no features"});
    const QString where = req.param("where").trimmed();
    const bool parcelLayer = (svc.name == "Parcels" && layerId == ParcelPolygons);
    QSet<int> matching;
    // An empty clause and "1=1" mean no filter. Other clauses go to the database, and are accepted
    // for the polygons of the Parcels service alone.
    const bool filterByWhere = !where.isEmpty() && where != "1=1";
    if (filterByWhere) {
        if (!parcelLayer)
            return restError(400, "Unable to complete operation.",
                             {"This layer accepts only the where-clause 1=1"});
        const CountyDatabase::Result r = m_db.parcelIds(where);
        if (!r.ok)
            return restError(400, "Unable to complete operation.", {r.error});
        for (const QVariantMap &row : r.rows)
            matching.insert(row.value("OBJECTID").toInt());
    }
    CountyGeometry::Shape shape;
    if (const auto error = readQueryGeometry(req, &shape))
        return *error;
    QList<int> objectIds = readIds(req.param("objectIds"));
    const QRectF searchBounds = shape.bounds();
    // The box is passed on just for a valid shape; a null pointer tells features that there is no
    // spatial limit.
    const QList<Feature> candidates =
        features(svc, layerId, shape.isValid() ? &searchBounds : nullptr,
                 filterByWhere ? &matching : nullptr);
    // Pointers into candidates, which spare copying the shapes; that list is const and lives to
    // the end of the method, which keeps them good.
    QList<const Feature *> found;
    for (const Feature &f : candidates) {
        // Needed even though features was given the ids, because it ignores them when there is a
        // search box. A feature has to pass the where-clause, the object ids and the shape
        // together.
        if (filterByWhere && !matching.contains(f.objectId))
            continue;
        if (!objectIds.isEmpty() && !objectIds.contains(f.objectId))
            continue;
        if (shape.isValid() && !CountyGeometry::intersects(shape, f.shape, f.closed))
            continue;
        found << &f;
    }
    // Count and ids are answered before the cut to MaxRecordCount, so they tell the full number of
    // matches even when the features would be cut.
    if (req.param("returnCountOnly").compare("true", Qt::CaseInsensitive) == 0)
        return HttpReply::json(QJsonDocument(QJsonObject{{"count", int(found.size())}}));
    if (req.param("returnIdsOnly").compare("true", Qt::CaseInsensitive) == 0) {
        QJsonArray ids;
        for (const Feature *f : found)
            ids << f->objectId;
        return HttpReply::json(
            QJsonDocument(QJsonObject{{"objectIdFieldName", "OBJECTID"}, {"objectIds", ids}}));
    }
    const int outSR = req.param("outSR").isEmpty() ? StatePlane::Wkid
                                                   : CountyGeometry::parseWkid(req.param("outSR"));
    // The projection further down doesn't look at its result flag, so an unsupported outSR has to
    // be stopped here.
    if (outSR != StatePlane::Wkid && outSR != StatePlane::GeographicWkid)
        return restError(400, "Unable to complete operation.", {"Unknown outSR"});
    const QString outFieldsParam = req.param("outFields").trimmed();
    const QStringList wanted = outFieldsParam.split(',', Qt::SkipEmptyParts);
    QList<Field> outFields;
    for (const Field &f : layer->fields) {
        if (f.type == "esriFieldTypeGeometry")
            continue;
        // OBJECTID is added whatever was asked for, and the display field just when outFields is
        // empty: "pin_num" gives OBJECTID and PIN_NUM. Upper and lower case match alike, and
        // unknown names are ignored.
        bool take = outFieldsParam == "*";
        for (const QString &w : wanted)
            take = take || w.trimmed().compare(f.name, Qt::CaseInsensitive) == 0;
        // Without outFields: the object id and the display field.
        if (take || f.name == "OBJECTID" ||
            (outFieldsParam.isEmpty() && f.name == layer->displayField))
            outFields << f;
    }
    const bool returnGeometry =
        req.param("returnGeometry").compare("false", Qt::CaseInsensitive) != 0;
    QVariantList fields;
    QVariantMap aliases;
    for (const Field &f : outFields) {
        fields << QVariantMap{{"name", f.name}, {"type", f.type}, {"alias", f.alias}};
        aliases.insert(f.name, f.alias);
    }
    QVariantList features;
    for (qsizetype i = 0; i < found.size() && i < MaxRecordCount; ++i) {
        const Feature *f = found[i];
        QVariantMap attrs;
        for (const Field &field : outFields)
            attrs.insert(field.name, f->attributes.value(field.name));
        QVariantMap feature{{"attributes", attrs}};
        if (returnGeometry) {
            CountyGeometry::Shape g;
            g.type = f->closed ? CountyGeometry::Shape::Polygon : CountyGeometry::Shape::Polyline;
            g.parts = {f->shape};
            bool ok = true;
            g = CountyGeometry::project(g, StatePlane::Wkid, outSR, &ok);
            feature.insert("geometry", CountyGeometry::toJson(g, false).toVariantMap());
        }
        features << feature;
    }
    QVariantMap set{{"displayFieldName", layer->displayField},
                    {"fieldAliases", aliases},
                    {"geometryType", layer->geometryType},
                    {"spatialReference", QVariantMap{{"wkid", outSR}, {"latestWkid", outSR}}},
                    {"fields", fields},
                    {"features", features}};
    // Tells the client that the list was cut: 1000 matches go out whole, while 1001 give 1000
    // features and this flag.
    if (found.size() > MaxRecordCount)
        set.insert("exceededTransferLimit", true);
    if (req.param("f").compare("amf", Qt::CaseInsensitive) == 0)
        return featureSetAmf(set);
    QJsonObject json = QJsonObject::fromVariantMap(set);
    // Nulls must stay nulls in JSON attributes.
    QJsonArray jf = json.value("features").toArray();
    // Entry i of the array comes from features[i], so the two can be walked together. The array
    // hands out copies, so the changed object has to be written back into the array, and the array
    // into the result.
    for (int i = 0; i < jf.size(); ++i) {
        QJsonObject feature = jf[i].toObject();
        QJsonObject attrs;
        const QVariantMap source = features[i].toMap().value("attributes").toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            attrs.insert(it.key(), attributeJson(it.value()));
        feature.insert("attributes", attrs);
        jf[i] = feature;
    }
    json.insert("features", jf);
    return HttpReply::json(QJsonDocument(json));
}

HttpReply Services::imageServer(const HttpRequest &req, const Service &svc, const QStringList &rest)
{
    // Aerial2013 reports its own rectangle, the same one that exportImage clears around and
    // imageQuery divides into footprints.
    const QRectF coverage =
        svc.look == Look::Aerial2013 ? m_county.newestImageryCoverage : County::MapExtent;
    if (rest.isEmpty()) {
        return HttpReply::json(QJsonDocument(QJsonObject{
            {"currentVersion", 10.11},
            {"serviceDescription", svc.description},
            {"name", svc.name},
            {"description", svc.description},
            {"extent", CountyGeometry::envelopeJson(coverage)},
            {"initialExtent", CountyGeometry::envelopeJson(coverage)},
            {"fullExtent", CountyGeometry::envelopeJson(coverage)},
            {"pixelSizeX", 1},
            {"pixelSizeY", 1},
            {"bandCount", svc.look == Look::Elevation ? 1 : 3},
            {"pixelType", "U8"},
            {"minPixelSize", 0},
            {"maxPixelSize", 0},
            {"copyrightText", "Tarv County"},
            {"serviceDataType", svc.look == Look::Elevation ? "esriImageServiceDataTypeElevation"
                                                            : "esriImageServiceDataTypeRGB"},
            {"spatialReference", spatialReference()},
            {"capabilities", "Image,Metadata,Catalog"},
            {"fields",
             QJsonArray{QJsonObject{{"name", "OBJECTID"},
                                    {"type", "esriFieldTypeOID"},
                                    {"alias", "OBJECTID"}},
                        QJsonObject{
                            {"name", "Name"}, {"type", "esriFieldTypeString"}, {"alias", "Name"}}}},
            {"defaultResamplingMethod", "Bilinear"},
            {"maxImageHeight", MaxImageSide},
            {"maxImageWidth", MaxImageSide},
            {"maxRecordCount", MaxRecordCount}}));
    }
    const QString op = rest[0].toLower();
    if (op == "exportimage")
        return exportImage(req, svc);
    if (op == "query")
        return imageQuery(req, svc);
    return HttpReply::notFound();
}

HttpReply Services::exportImage(const HttpRequest &req, const Service &svc)
{
    QRectF extent;
    QSize size;
    if (const auto error = readExport(req, &extent, &size))
        return *error;
    QImage img = m_painter.render(svc.look, extent, size)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (svc.look == Look::Aerial2013) {
        // Nothing outside the area the newest flight covered.
        QPainter p(&img);
        // With the default odd-even rule the overlap of the two rectangles isn't filled, so the
        // fill touches just the picture's pixels beyond the coverage. Parts of the coverage past
        // the picture's edge are clipped.
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size));
        // Picture rows run down and y runs up, so the larger y, bottom() here, becomes the upper
        // row. With an extent of 0 to 1000 both ways on 500 by 500 pixels, a coverage with left
        // 200 and bottom 800 starts at pixel (100, 100).
        const double sx = size.width() / extent.width(), sy = size.height() / extent.height();
        const QRectF c = m_county.newestImageryCoverage;
        outside.addRect(
            QRectF(QPointF((c.left() - extent.left()) * sx, (extent.bottom() - c.bottom()) * sy),
                   QPointF((c.right() - extent.left()) * sx, (extent.bottom() - c.top()) * sy)));
        // Clear mode sets the pixels to zero; in the default mode a transparent fill would leave
        // them as they were.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(outside, Qt::transparent);
    }
    return imageReply(req, img, extent, "_ags_img");
}

HttpReply Services::imageQuery(const HttpRequest &req, const Service &svc) const
{
    // Footprints of the catalog: 10,000-foot squares of the area the imagery covers.
    const QRectF coverage =
        svc.look == Look::Aerial2013 ? m_county.newestImageryCoverage : County::MapExtent;
    QList<QPair<int, QRectF>> footprints;
    constexpr double Side = 10000;
    int oid = 1;
    // Squares at the far edges are cut to the coverage: a width of 25,000 feet gives 10,000,
    // 10,000 and 5,000. The ids follow row by row and are given before the filter, so a square
    // keeps its id whatever is searched.
    for (double y = coverage.top(); y < coverage.bottom(); y += Side)
        for (double x = coverage.left(); x < coverage.right(); x += Side)
            footprints << qMakePair(
                oid++, QRectF(QPointF(x, y), QPointF(std::min(x + Side, coverage.right()),
                                                     std::min(y + Side, coverage.bottom()))));
    CountyGeometry::Shape shape;
    if (const auto error = readQueryGeometry(req, &shape))
        return *error;
    QJsonArray features;
    int count = 0;
    for (const auto &[id, rect] : footprints) {
        // The first corner is repeated to close the ring. With y growing upwards these corners run
        // clockwise, the order Esri uses for outer rings.
        const QPolygonF ring({rect.topLeft(), rect.bottomLeft(), rect.bottomRight(),
                              rect.topRight(), rect.topLeft()});
        if (shape.isValid() && !CountyGeometry::intersects(shape, ring, true))
            continue;
        ++count;
        CountyGeometry::Shape g;
        g.type = CountyGeometry::Shape::Polygon;
        g.parts = {ring};
        features << QJsonObject{
            {"attributes", QJsonObject{{"OBJECTID", id},
                                       {"Name", QStringLiteral("%1_%2").arg(svc.name).arg(id)}}},
            {"geometry", CountyGeometry::toJson(g, false)}};
    }
    if (req.param("returnCountOnly").compare("true", Qt::CaseInsensitive) == 0)
        return HttpReply::json(QJsonDocument(QJsonObject{{"count", count}}));
    return HttpReply::json(QJsonDocument(QJsonObject{
        {"displayFieldName", "Name"},
        {"geometryType", "esriGeometryPolygon"},
        {"spatialReference", spatialReference()},
        {"fields",
         QJsonArray{
             QJsonObject{{"name", "OBJECTID"}, {"type", "esriFieldTypeOID"}, {"alias", "OBJECTID"}},
             QJsonObject{{"name", "Name"}, {"type", "esriFieldTypeString"}, {"alias", "Name"}}}},
        {"features", features}}));
}

HttpReply Services::geometryServer(const HttpRequest &req, const QStringList &rest) const
{
    if (rest.isEmpty())
        return HttpReply::json(
            QJsonDocument(QJsonObject{{"serviceDescription", "Geometry service of Tarv County"}}));
    const QString op = rest[0].toLower();
    QString geometryType;
    const QList<CountyGeometry::Shape> shapes =
        CountyGeometry::parseList(req.param("geometries"), &geometryType);
    const int inSR = CountyGeometry::parseWkid(req.param("inSR"));
    if (op == "project") {
        const int outSR = CountyGeometry::parseWkid(req.param("outSR"));
        QJsonArray out;
        for (const CountyGeometry::Shape &s : shapes) {
            bool ok = false;
            const CountyGeometry::Shape p = CountyGeometry::project(s, inSR, outSR, &ok);
            // One shape that can't be projected fails the whole request, so the reply holds a
            // result for each shape or none.
            if (!ok)
                return restError(400, "Unable to complete operation.",
                                 {"Only wkid 2264 and 4326 are served"});
            out << CountyGeometry::toJson(p, false);
        }
        return HttpReply::json(QJsonDocument(QJsonObject{
            {"geometryType", geometryType.isEmpty() ? CountyGeometry::typeName(shapes.value(0).type)
                                                    : geometryType},
            {"geometries", out}}));
    }
    if (op == "buffer") {
        const int bufferSR = req.param("bufferSR").isEmpty()
                                 ? StatePlane::Wkid
                                 : CountyGeometry::parseWkid(req.param("bufferSR"));
        // The output reference falls back to inSR, and a reference of 0 is read as 2264 further
        // down, so a request that names none is taken and answered in 2264.
        const int outSR =
            req.param("outSR").isEmpty() ? inSR : CountyGeometry::parseWkid(req.param("outSR"));
        if (bufferSR != StatePlane::Wkid)
            return restError(400, "Unable to complete operation.",
                             {"Buffers are made in wkid 2264"});
        // Distances in the unit asked for, made into US survey feet.
        const QString unit = req.param("unit");
        // Feet here are US survey feet, 3937/1200 to the metre: 100 metres are about 328.083. The
        // international foot, 0.3048 m, differs by 2 parts in a million, and a mile counts 5280.
        // Without a unit the distances are taken as feet.
        const double toFeet =
            unit == "9001" || unit.contains("Meter", Qt::CaseInsensitive) ? 3937.0 / 1200.0
            : unit == "9002"                                              ? 0.3048 * 3937.0 / 1200.0
            : unit == "9035" || unit.contains("Mile", Qt::CaseInsensitive) ? 5280.0
                                                                           : 1.0;
        QList<double> distances;
        for (const QString &d : req.param("distances").split(',', Qt::SkipEmptyParts))
            distances << d.trimmed().toDouble() * toFeet;
        if (distances.isEmpty() || shapes.isEmpty())
            return restError(400, "Unable to complete operation.",
                             {"geometries and distances are required"});
        QJsonArray out;
        const bool unionResults =
            req.param("unionResults").compare("true", Qt::CaseInsensitive) == 0;
        // The reply is ordered by distance first: 2 distances and 3 shapes give 6 polygons, the 3
        // of the first distance ahead, or 2 polygons with unionResults.
        for (double distance : distances) {
            if (!std::isfinite(distance) || distance < 0)
                return restError(400, "Unable to complete operation.",
                                 {"Distances are finite and not negative"});
            QList<QList<QPolygonF>> groups;
            for (const CountyGeometry::Shape &s : shapes) {
                bool ok = false;
                // The distance is in feet, so the shape is brought into 2264 before the buffer is
                // made, and the result is projected to outSR after that.
                const CountyGeometry::Shape inBuffer =
                    CountyGeometry::project(s, inSR ? inSR : StatePlane::Wkid, bufferSR, &ok);
                if (!ok)
                    return restError(400, "Unable to complete operation.", {"Unknown inSR"});
                // With unionResults the parts of all shapes land in one group and are buffered
                // together; otherwise each shape has a group of its own.
                if (unionResults && !groups.isEmpty())
                    groups.last() << inBuffer.parts;
                else
                    groups << inBuffer.parts;
            }
            for (const QList<QPolygonF> &parts : groups) {
                CountyGeometry::Shape b;
                b.type = CountyGeometry::Shape::Polygon;
                b.parts = {CountyGeometry::buffer(parts, distance)};
                bool ok = false;
                b = CountyGeometry::project(b, bufferSR, outSR ? outSR : StatePlane::Wkid, &ok);
                if (!ok)
                    return restError(400, "Unable to complete operation.", {"Unknown outSR"});
                out << CountyGeometry::toJson(b, false);
            }
        }
        return HttpReply::json(QJsonDocument(
            QJsonObject{{"geometryType", "esriGeometryPolygon"}, {"geometries", out}}));
    }
    return restError(400, "Unable to complete operation.", {"Unknown operation " + rest[0]});
}
