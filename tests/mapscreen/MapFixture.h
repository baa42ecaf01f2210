#pragma once

#include "AppHarness.h"
#include "CountyServer.h"
#include "Graphic.h"
#include "GraphicsLayer.h"
#include "Map.h"
#include "MapView.h"
#include "Model.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <memory>

// The app on an emulated device against the county services on a free port.
struct MapFixture
{
    explicit MapFixture(const QString &device, int parcels = 400)
        : county(std::make_unique<CountyServer>(CountyServer::Options{.parcels = parcels}))
    {
        port = county->listen();
        harness = std::make_unique<AppHarness>(AppHarness::device(device),
                                               Settings::forBase(county->baseUrl()));
    }
    ~MapFixture()
    {
        harness.reset();
        county.reset();
    }

    Model *model() const { return Model::getInstance(); }
    // The probe reports the network: the app downloads the layer configuration.
    bool loadConfiguration()
    {
        harness->platform.fakeProbes->latest()->report(true);
        return QTest::qWaitFor([this] { return model()->layersJson().has_value(); }, 10000);
    }
    // The county's layer configuration file, fetched as the app would; empty when it did not come.
    QByteArray countyConfig()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(
            QNetworkRequest(county->baseUrl().resolved(QUrl("/talvo_mobile/config.txt"))));
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        const QByteArray text = finished ? reply->readAll() : QByteArray();
        delete reply;
        return text;
    }
    // Waits until the layer list holds count layers.
    bool waitForLayers(int count)
    {
        return QTest::qWaitFor([this, count] { return model()->mapLayers()->count() >= count; },
                               10000) &&
               model()->mapLayers()->count() == count;
    }
    MapView *pushMap(const QVariantMap &handOver = {})
    {
        return harness->app->vn()->pushView<MapView>(handOver);
    }
    MapView *tabletMap() const { return qobject_cast<MapView *>(model()->mapView()); }

    GraphicsLayer *propGl() const { return qobject_cast<GraphicsLayer *>(model()->propGl()); }
    Graphic *selected() const { return qobject_cast<Graphic *>(model()->selectedGraphic()); }
    Graphic *marker() const { return qobject_cast<Graphic *>(model()->gpsGraphic()); }
    Graphic *circle() const { return qobject_cast<Graphic *>(model()->gpsBuffGraphic()); }

    std::unique_ptr<CountyServer> county;
    std::unique_ptr<AppHarness> harness;
    quint16 port = 0;
};

// The layer configuration's full list: base, four imagery, five overlays, two graphics.
constexpr int kCountyLayerCount = 12;
