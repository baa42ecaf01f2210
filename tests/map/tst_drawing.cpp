#include "DynamicMapServiceLayer.h"
#include "GraphicsLayer.h"
#include "ImageDecoding.h"
#include "MapRootNode.h"
#include "MapWindow.h"
#include "SimpleFillSymbol.h"

#include <QBuffer>
#include <QPainter>
#include <QSGRendererInterface>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The window drawn in full: a new size makes the software renderer draw everything again.
QImage fullDrawing(MapWindow &w)
{
    const QSize size = w.window.size();
    for (const QSize s : {size + QSize(1, 1), size}) {
        w.window.resize(s);
        if (!QTest::qWaitFor([&] { return w.window.size() == s; }))
            return {};
        w.window.grabWindow();
    }
    return w.window.grabWindow();
}

// Where two pictures differ, for the failure message.
QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("at %1,%2: #%3 drawn, #%4 in full")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

} // namespace

class TestDrawing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // Opaque pictures come out as RGB32, which the raster engine copies without blending;
    // any transparent pixel keeps the alpha channel, premultiplied.
    void decodedFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<QRgb>("corner");

        QImage opaque(8, 8, QImage::Format_ARGB32);
        opaque.fill(qRgba(10, 20, 30, 255));
        QImage translucent = opaque;
        translucent.setPixel(7, 7, qRgba(200, 100, 50, 128));
        QImage gray(8, 8, QImage::Format_Grayscale8);
        gray.fill(90);

        QTest::newRow("PNG with an unused alpha channel")
            << encoded(opaque, "PNG") << int(QImage::Format_RGB32) << qRgb(10, 20, 30);
        QTest::newRow("PNG with a translucent pixel")
            << encoded(translucent, "PNG") << int(QImage::Format_ARGB32_Premultiplied)
            << qPremultiply(qRgba(200, 100, 50, 128));
        QTest::newRow("JPEG") << encoded(opaque, "JPG") << int(QImage::Format_RGB32) << QRgb(0);
        QTest::newRow("grey PNG") << encoded(gray, "PNG") << int(QImage::Format_RGB32)
                                  << qRgb(90, 90, 90);
        QTest::newRow("not a picture")
            << QByteArray("<html>") << int(QImage::Format_Invalid) << QRgb(0);
    }
    void decodedFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(QRgb, corner);
        const QImage image = ImageDecoding::decode(bytes).result();
        QCOMPARE(int(image.format()), format);
        if (image.isNull())
            return;
        QCOMPARE(image.size(), QSize(8, 8));
        // The raw premultiplied word, not a pixel() that would undo it.
        if (corner != 0)
            QCOMPARE(reinterpret_cast<const QRgb *>(image.constScanLine(7))[7], corner);
    }

    // An export image is drawn by the parts that show anything, found in blocks of 64 pixels:
    // runs of blocks along a band, grown downwards while the band below runs alike.
    void visibleParts_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QList<QRect>>("parts");

        const auto clear = [](QSize size) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        QImage dots = clear({256, 128});
        dots.setPixel(70, 10, qPremultiply(qRgba(255, 0, 0, 40)));
        dots.setPixel(200, 100, qRgba(0, 0, 0, 255));
        QImage line = clear({200, 130});
        QPainter(&line).fillRect(QRect(0, 5, 200, 1), Qt::black);
        QImage post = clear({200, 130});
        QPainter(&post).fillRect(QRect(10, 0, 1, 130), Qt::black);
        QImage frame = clear({200, 130});
        {
            QPainter painter(&frame);
            painter.fillRect(QRect(0, 0, 200, 1), Qt::black);
            painter.fillRect(QRect(0, 0, 1, 130), Qt::black);
            painter.fillRect(QRect(199, 0, 1, 130), Qt::black);
        }
        QImage opaque(100, 50, QImage::Format_RGB32);
        opaque.fill(Qt::gray);

        QTest::newRow("nothing to see") << clear({300, 200}) << QList<QRect>{};
        QTest::newRow("two dots, a faint one")
            << dots << QList<QRect>{{64, 0, 64, 64}, {192, 64, 64, 64}};
        QTest::newRow("a line along the top, cut at the edge")
            << line << QList<QRect>{{0, 0, 200, 64}};
        QTest::newRow("a post down the side, grown over three bands")
            << post << QList<QRect>{{0, 0, 64, 130}};
        QTest::newRow("a frame without its foot")
            << frame << QList<QRect>{{0, 0, 200, 64}, {0, 64, 64, 66}, {192, 64, 8, 66}};
        QTest::newRow("opaque: the whole") << opaque << QList<QRect>{{0, 0, 100, 50}};
        QTest::newRow("none") << QImage() << QList<QRect>{};
    }
    void visibleParts()
    {
        QFETCH(QImage, image);
        QFETCH(QList<QRect>, parts);
        QList<QRect> found = ImageDecoding::visibleParts(image);
        const auto order = [](const QRect &a, const QRect &b) {
            return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        };
        std::sort(found.begin(), found.end(), order);
        QCOMPARE(found, parts);
    }

    // Smoothing an image drawn pixel for pixel changes nothing but costs the raster engine
    // its fast path; wherever a pixel is magnified, shrunk or falls between pixels it stays.
    void oneToOneOnlyAtWholeDevicePixels_data()
    {
        QTest::addColumn<QTransform>("itemToDevice");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<bool>("oneToOne");

        const QRectF tile(0, 0, 256, 256);
        QTest::newRow("a tile moved by whole pixels")
            << QTransform::fromTranslate(40, 12) << QRectF(-17, 300, 256, 256) << tile << true;
        QTest::newRow("between pixels")
            << QTransform::fromTranslate(0.5, 0) << QRectF(0, 0, 256, 256) << tile << false;
        QTest::newRow("a tile magnified on a 2x screen")
            << QTransform::fromScale(2, 2) << QRectF(0, 0, 256, 256) << tile << false;
        QTest::newRow("an export made at device pixels, 2x")
            << QTransform::fromScale(2, 2) << QRectF(10, 5, 512, 256) << QRectF(0, 0, 1024, 512)
            << true;
        QTest::newRow("an export made at device pixels, 1.5x")
            << QTransform::fromScale(1.5, 1.5).translate(0, 30) << QRectF(0, 0, 640, 400)
            << QRectF(0, 0, 960, 600) << true;
        QTest::newRow("at 1.5x, an item pixel that is no whole device pixel")
            << QTransform::fromScale(1.5, 1.5) << QRectF(1, 0, 640, 400) << QRectF(0, 0, 960, 600)
            << false;
        QTest::newRow("a coarser tile cut to stand in")
            << QTransform() << QRectF(0, 0, 256, 256) << QRectF(128, 0, 128, 128) << false;
        QTest::newRow("the same size, mirrored")
            << QTransform::fromScale(-1, 1) << QRectF(-256, 0, 256, 256) << tile << false;
        QTest::newRow("turned") << QTransform().rotate(90) << QRectF(0, 0, 256, 256) << tile
                                << false;
    }
    void oneToOneOnlyAtWholeDevicePixels()
    {
        QFETCH(QTransform, itemToDevice);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        QFETCH(bool, oneToOne);
        QCOMPARE(MapRootNode::drawnOneToOne(itemToDevice, target, source), oneToOne);
    }

    // Each frame the software renderer draws again only the images marked as changed, and
    // what they overlap. After every kind of change, what stays on screen must be what a full
    // drawing of the same map gives, pixel for pixel. Where the aerial lies on the base, the
    // two may be drawn as one picture made beforehand: a corner of the map, clear of the
    // overlay and the graphics, must show what the services' colours blend to at the aerial's
    // opacity now, so that a picture made for another opacity, kept while the aerial is
    // hidden, or drawn while the base or the map (or an item above it) is translucent, fails.
    void everyChangeLeavesWhatAFullDrawingShows()
    {
        MapWindow w(QSize(400, 300));
        auto *aerial = new TiledMapServiceLayer(w.services.url("/Aerial/MapServer"), &w.network);
        aerial->setOpacity(0.5);
        w.layers.append(aerial);
        auto *overlay =
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network);
        w.layers.append(overlay);
        auto *graphics = new GraphicsLayer;
        graphics->add(std::make_shared<Graphic>(
            Polygon({{{1000, 4000}, {3000, 4000}, {3000, 5000}, {1000, 5000}, {1000, 4000}}}),
            QVariantMap{},
            std::make_shared<SimpleFillSymbol>(
                SimpleFillSymbol::Style::Null, Qt::transparent,
                SimpleFillSymbol::Outline{Qt::SolidLine, QColor(0xFF0000), 1, 3})));
        w.layers.append(graphics);
        QVERIFY(w.waitLoaded());
        w.map->setSettleDelay(10);
        w.map->setExtent(Extent(0, 2000, 3200, 4400)); // level 2, 8 units per pixel
        QVERIFY(w.waitIdle());

        const QPointF corner(380, 280);
        const auto keyAt = [&](int lodIndex) {
            return w.base->tileInfo().tileAt(lodIndex, w.map->toMapPoint(corner));
        };
        // The base tile drawn there, or the coarser one standing in.
        const auto baseColor = [&] {
            const TileKey key = keyAt(w.map->level());
            const TileKey shown = w.base->isTileCached(key) ? key : keyAt(w.map->level() - 1);
            return FakeMapServices::tileColor(shown.level, shown.row, shown.col);
        };
        // Channel by channel, what the raster engine's blending gives, give or take its rounding
        // (a step for each blend).
        const auto cornerShowsTheLayers = [&](const QImage &drawn) {
            double m = 1;
            for (const QQuickItem *item = w.map; item; item = item->parentItem())
                m *= item->opacity();
            const double a = aerial->isVisible() ? aerial->opacity() * m : 0;
            const QRgb base = baseColor();
            const QRgb aer = FakeMapServices::aerialColor;
            const QRgb got = drawn.pixel(w.map->mapToScene(corner).toPoint());
            const double tolerance = m < 1 || w.base->opacity() < 1 ? 2 : 1;
            QList<double> expected;
            bool near = true;
            for (const int shift : {16, 8, 0}) {
                const auto channel = [shift](QRgb rgb) { return int((rgb >> shift) & 0xff); };
                const double b = w.base->opacity() * m;
                const double under = 255 * (1 - b) + channel(base) * b; // on the white window
                expected.append(under * (1 - a) + channel(aer) * a);
                near = near && std::abs(channel(got) - expected.last()) <= tolerance;
            }
            return near ? QString()
                        : QStringLiteral("the corner is #%1, not about %2,%3,%4")
                              .arg(got, 8, 16, QLatin1Char('0'))
                              .arg(expected[0])
                              .arg(expected[1])
                              .arg(expected[2]);
        };
        // The base tile at the corner drawn with the aerial as one picture.
        const auto drawnAsOne = [&] {
            const TileKey key = keyAt(w.map->level());
            return QTest::qWaitFor([&] {
                return !w.base->coveredTile(key, aerial->cachedTile(key), aerial->opacity())
                            .isNull();
            });
        };

        const auto panBy = [&](QPointF pixels) {
            const MapPoint c = w.map->extent().center();
            const double res = w.map->resolution();
            w.map->centerAt(MapPoint(c.x() + pixels.x() * res, c.y() - pixels.y() * res));
        };
        const QList<std::pair<const char *, std::function<void()>>> changes{
            {"the aerial and the base drawn as one", [&] { QVERIFY(drawnAsOne()); }},
            {"a pan by part of a tile",
             [&] {
                 panBy({37, -23});
             }},
            {"a pan the other way",
             [&] {
                 panBy({-101, 64});
             }},
            {"a level in, coarser tiles standing in",
             [&] {
                 w.services.tileDelayMs = 300;
                 w.map->zoomIn();
             }},
            {"their tiles arrived", [&] { QVERIFY(w.waitIdle()); }},
            {"a layer fades", [&] { aerial->setOpacity(0.8); }},
            {"the two as one again, at that opacity", [&] { QVERIFY(drawnAsOne()); }},
            {"the aerial hidden", [&] { aerial->setVisible(false); }},
            {"the aerial shown", [&] { aerial->setVisible(true); }},
            {"the map drawn translucent", [&] { w.map->setOpacity(0.6); }},
            {"the map opaque", [&] { w.map->setOpacity(1); }},
            {"the item that holds it translucent",
             [&] { w.window.contentItem()->setOpacity(0.7); }},
            {"and opaque again", [&] { w.window.contentItem()->setOpacity(1); }},
            {"the base translucent", [&] { w.base->setOpacity(0.7); }},
            {"the base opaque", [&] { w.base->setOpacity(1); }},
            {"a layer hidden", [&] { overlay->setVisible(false); }},
            {"a layer shown", [&] { overlay->setVisible(true); }},
            {"its export arrived", [&] { QVERIFY(w.waitIdle()); }},
            {"the graphics gone", [&] { graphics->setVisible(false); }},
            {"the map moved in the window", [&] { w.map->setPosition(QPointF(13, 7)); }},
            {"a pan there",
             [&] {
                 panBy({5, 5});
             }},
        };
        for (const auto &[name, change] : changes) {
            change();
            if (QTest::currentTestFailed())
                return;
            const QImage drawn = w.window.grabWindow();
            const QImage full = fullDrawing(w);
            QVERIFY2(!full.isNull(), name);
            QVERIFY2(drawn == full,
                     qPrintable(QStringLiteral("%1: %2").arg(name, firstDifference(drawn, full))));
            const QString corner = cornerShowsTheLayers(drawn);
            QVERIFY2(corner.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(name, corner)));
        }
    }

    // Magnified smoothly (a dense screen), a picture of the two would differ from the two
    // drawn apart by a step or two of rounding: only tiles drawn pixel for pixel are paired.
    void aMagnifiedPairIsDrawnApart()
    {
        MapWindow w(QSize(400, 300));
        auto *aerial = new TiledMapServiceLayer(w.services.url("/Aerial/MapServer"), &w.network);
        aerial->setOpacity(0.5);
        w.layers.append(aerial);
        QVERIFY(w.waitLoaded());
        w.map->setTransformOrigin(QQuickItem::TopLeft);
        w.map->setScale(1.5);
        w.map->setExtent(Extent(0, 2000, 3200, 4400));
        QVERIFY(w.waitIdle());
        const TileKey key = w.base->tileInfo().tileAt(w.map->level(), w.map->extent().center());
        const auto drawnAsOne = [&](int ms) {
            return QTest::qWaitFor(
                [&] { return !w.base->coveredTile(key, aerial->cachedTile(key), 0.5).isNull(); },
                ms);
        };
        QVERIFY(!drawnAsOne(300));
        w.map->setScale(1);
        QVERIFY(drawnAsOne(5000));
    }

    // Only the layer right above a base tile is drawn into it: with an export between the two,
    // the aerial still lies over the export's block in the middle, not under it.
    void aLayerBetweenKeepsTheAerialApart()
    {
        MapWindow w(QSize(400, 300));
        w.layers.append(
            new DynamicMapServiceLayer(w.services.url("/Overlay/MapServer"), &w.network));
        auto *aerial = new TiledMapServiceLayer(w.services.url("/Aerial/MapServer"), &w.network);
        aerial->setOpacity(0.5);
        w.layers.append(aerial);
        QVERIFY(w.waitLoaded());
        w.map->setSettleDelay(10);
        w.map->setExtent(Extent(0, 2000, 3200, 4400));
        QVERIFY(w.waitIdle());
        QVERIFY(w.services.exportCount() > 0);
        const QRgb got = w.grab().pixel(200, 150);
        const QRgb block = FakeMapServices::exportColor(w.services.exportCount());
        const QRgb over = FakeMapServices::aerialColor;
        QVERIFY2(std::abs(qRed(got) - (qRed(block) + qRed(over)) / 2.0) <= 1 &&
                     std::abs(qGreen(got) - (qGreen(block) + qGreen(over)) / 2.0) <= 1 &&
                     std::abs(qBlue(got) - (qBlue(block) + qBlue(over)) / 2.0) <= 1,
                 qPrintable(QString::number(got, 16)));
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
