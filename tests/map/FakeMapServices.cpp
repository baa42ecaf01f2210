/*
 * Answers map-service requests from memory, with images whose colours a test can work out in
 * advance. The handler tries the JSON descriptions first, then tiles, then the two kinds of
 * export, and gives 404 to a path that matches none of them. The public delay and failure fields
 * are read while a request is handled, so a test can change them between requests. The export
 * counter is shared by the whole object and numbers the overlay exports, which sets both their
 * colour and their delay.
 */
#include "FakeMapServices.h"

#include <QBuffer>
#include <QPainter>

namespace {

// Rows count downwards from the origin at the top left. A level 0 tile covers 256 * 32 = 8192
// units and a level 5 tile covers 256, so level 5 tile (0, 0) spans y from 9984 to 10240.
const QByteArray tiledJson = R"({
  "spatialReference": {"wkid": 2264},
  "singleFusedMapCache": true,
  "tileInfo": {
    "rows": 256, "cols": 256, "dpi": 96, "format": "PNG",
    "origin": {"x": 0, "y": 10240},
    "spatialReference": {"wkid": 2264},
    "lods": [{"level": 0, "resolution": 32, "scale": 120960},
             {"level": 1, "resolution": 16, "scale": 60480},
             {"level": 2, "resolution": 8, "scale": 30240},
             {"level": 3, "resolution": 4, "scale": 15120},
             {"level": 4, "resolution": 2, "scale": 7560},
             {"level": 5, "resolution": 1, "scale": 3780}]
  },
  "initialExtent": {"xmin": 0, "ymin": 0, "xmax": 8192, "ymax": 8192, "spatialReference": {"wkid": 2264}},
  "fullExtent": {"xmin": 0, "ymin": 0, "xmax": 10240, "ymax": 10240, "spatialReference": {"wkid": 2264}},
  "units": "esriFeet"
})";

const QByteArray dynamicJson = R"({
  "layers": [
    {"id": 0, "name": "Parcels", "parentLayerId": -1, "defaultVisibility": true, "subLayerIds": null},
    {"id": 1, "name": "Zoning", "parentLayerId": -1, "defaultVisibility": false, "subLayerIds": null},
    {"id": 2, "name": "Streets", "parentLayerId": -1, "defaultVisibility": true, "subLayerIds": null}
  ],
  "tables": [],
  "spatialReference": {"wkid": 2264},
  "fullExtent": {"xmin": 0, "ymin": 0, "xmax": 10240, "ymax": 10240, "spatialReference": {"wkid": 2264}}
})";

const QByteArray imageJson = R"({
  "extent": {"xmin": 0, "ymin": 0, "xmax": 10240, "ymax": 10240, "spatialReference": {"wkid": 2264}},
  "pixelSizeX": 1, "pixelSizeY": 1, "bandCount": 3
})";

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QSize sizeOf(const TestHttpServer::Request &request)
{
    const QStringList parts = request.value("size").split(',');
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

FakeMapServices::FakeMapServices()
    : m_server([this](const TestHttpServer::Request &r) { return handle(r); })
{}

// Level 2, row 3, column 4 gives red 131, green 252 and blue 142. As 37 and 53 are odd, red
// repeats only after 256 rows and green after 256 columns.
QRgb FakeMapServices::tileColor(int level, int row, int col)
{
    return qRgb((row * 37 + 20) % 256, (col * 53 + 40) % 256, (level * 41 + 60) % 256);
}

QRgb FakeMapServices::exportColor(int n)
{
    return n % 2 ? qRgb(200, 0, 200) : qRgb(0, 160, 220);
}

TestHttpServer::Response FakeMapServices::handle(const TestHttpServer::Request &request)
{
    const QString path = request.path;
    if (request.value("f") == "json" && (path.endsWith("Server"))) {
        // This goes out with HTTP status 200, so a client has to find the error in the body. Tiles
        // and exports are still served.
        if (failServiceJson)
            return TestHttpServer::json(
                R"({"error":{"code":500,"message":"Service not started"}})");
        if (path == "/Base/MapServer" || path == "/Aerial/MapServer")
            return TestHttpServer::json(tiledJson);
        if (path == "/Overlay/MapServer")
            return TestHttpServer::json(dynamicJson);
        if (path == "/Imagery/ImageServer")
            return TestHttpServer::json(imageJson);
    }
    if (path.contains("/tile/")) {
        const QStringList parts = path.split('/');
        const int n = int(parts.size());
        const int level = parts[n - 3].toInt();
        const int row = parts[n - 2].toInt();
        const int col = parts[n - 1].toInt();
        // The grid is 10 tiles each way at level 0 and doubles per level, so level 2 accepts rows
        // and columns 0 to 39.
        if (row < 0 || col < 0 || row >= (10 << level) || col >= (10 << level))
            return TestHttpServer::notFound();
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(path.startsWith("/Aerial") ? aerialColor : tileColor(level, row, col));
        return TestHttpServer::png(png(tile), tileDelayMs);
    }
    if (path == "/Overlay/MapServer/export") {
        // Counted before the delay is looked up, so the first export is number 1. A long delay for
        // one number lets a later export overtake it.
        const int n = ++m_exports;
        const QSize size = sizeOf(request);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // A 400 by 200 image gets its block at (100, 50), sized 200 by 100. The temporary painter
        // ends with this statement, before the image is encoded.
        QPainter(&image).fillRect(
            QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2),
            QColor(exportColor(n)));
        return TestHttpServer::png(png(image), exportDelays.value(n, exportDelayMs));
    }
    if (path == "/Imagery/ImageServer/exportImage") {
        QImage image(sizeOf(request), QImage::Format_RGB32);
        image.fill(imageryColor);
        return TestHttpServer::png(png(image), exportDelayMs);
    }
    return TestHttpServer::notFound();
}
