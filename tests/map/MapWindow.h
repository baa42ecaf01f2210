/*
 * Puts a window, a map and one tiled layer together over an in-process server, so that a test can
 * compare drawn pixels with computed tile colours. The constructor shows the window but does not
 * wait; call waitLoaded, then waitIdle, before grab. Members are destroyed in reverse order, so
 * the network manager and the services outlast the window and the layer list.
 */
#pragma once

#include "FakeMapServices.h"
#include "LayerList.h"
#include "Map.h"
#include "TiledMapServiceLayer.h"

#include <QNetworkAccessManager>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// A Map in an offscreen window, showing the fake base service.
struct MapWindow
{
    explicit MapWindow(QSize size = QSize(512, 256))
    {
        window.resize(size);
        window.setColor(Qt::white);
        map = new Map(window.contentItem());
        map->setSize(size);
        base = new TiledMapServiceLayer(services.url("/Base/MapServer"), &network);
        base->setId("baseMap");
        layers.append(base);
        map->setLayers(&layers);
        window.show();
    }

    // Exposure comes first, then up to five seconds for the map; false means that one of the two
    // waits ran out.
    bool waitLoaded()
    {
        return QTest::qWaitForWindowExposed(&window) &&
               QTest::qWaitFor([this] { return map->isLoaded(); }, 5000);
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !map->isUpdating(); }, 5000);
    }
    QImage grab() { return window.grabWindow(); }
    // The colour of the base tile under an item point, at the map's level.
    QRgb tileColorAt(QPointF itemPoint) const
    {
        const TileInfo info = base->tileInfo();
        const TileKey key = info.tileAt(map->level(), map->toMapPoint(itemPoint));
        return FakeMapServices::tileColor(key.level, key.row, key.col);
    }

    FakeMapServices services;
    QNetworkAccessManager network;
    QQuickWindow window;
    LayerList layers;
    Map *map = nullptr;
    TiledMapServiceLayer *base = nullptr;
};
