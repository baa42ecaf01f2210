// What the app waits for from the local county services: start-up of a county, a tile (first
// drawing and from the cache), a parcel query at a point, an account search by owner.
#include "CountyServer.h"
#include "RemotingChannel.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

namespace {

// Waits in a nested event loop until the reply has finished, which turns the asynchronous request
// into a blocking call. The server of these benchmarks was created on the same thread, so its own
// work falls inside the measured time.
QByteArray fetch(QNetworkAccessManager &nam, const QUrl &url)
{
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    // The body is read first; with no outer loop running, the reply is freed once a later event
    // loop starts.
    reply->deleteLater();
    return body;
}

// Built on first use and shared by the tile, parcel and search benchmarks. Each calls it before
// its timed loop, so start-up stays out of their times.
CountyServer &largeCounty()
{
    static CountyServer server(CountyServer::Options{50000, 4417});
    // A static initialiser, so that listening starts once, however often the function is called.
    static const quint16 port = server.listen(0);
    Q_UNUSED(port);
    return server;
}

// The row comes before the column: level 10, row 2, column 5 ends in tile/10/2/5.
QUrl tileUrl(const CountyServer &server, int level, int row, int col)
{
    QUrl u = server.baseUrl();
    u.setPath(QStringLiteral("/ArcGIS/rest/services/BaseMap/MapServer/tile/%1/%2/%3")
                  .arg(level)
                  .arg(row)
                  .arg(col));
    return u;
}

} // namespace

static void BM_StartCounty(benchmark::State &state)
{
    // The server is destroyed at the end of the loop body, so its teardown is timed too.
    for (auto _ : state) {
        CountyServer server(CountyServer::Options{int(state.range(0)), 4417});
        benchmark::DoNotOptimize(server.listen(0));
    }
}
BENCHMARK(BM_StartCounty)->Arg(3000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_TileFirstDrawing(benchmark::State &state)
{
    CountyServer &server = largeCounty();
    QNetworkAccessManager nam;
    const QPointF c = server.county().parcels.first().bounds.center();
    // A tile is 256 pixels of 833.33 / 1024 = 0.814 map units, about 208.33 units wide. Columns
    // count east from x 1994600 and rows south from y 854500: x 1995100 gives 500 / 208.33 = 2.4,
    // so column 2.
    int col = int((c.x() - 1994600) / (256 * 833.3333333333334 / 1024)),
        row = int((854500 - c.y()) / (256 * 833.3333333333334 / 1024));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fetch(nam, tileUrl(server, 10, row, col++))); // a new tile each time
}
BENCHMARK(BM_TileFirstDrawing)->Unit(benchmark::kMillisecond);

static void BM_TileFromCache(benchmark::State &state)
{
    CountyServer &server = largeCounty();
    QNetworkAccessManager nam;
    const QUrl url = tileUrl(server, 8, 130, 140);
    // Fetched once untimed, so the server has already drawn the tile when the loop asks for it.
    fetch(nam, url);
    for (auto _ : state)
        benchmark::DoNotOptimize(fetch(nam, url));
}
BENCHMARK(BM_TileFromCache)->Unit(benchmark::kMillisecond);

static void BM_ParcelAtPoint(benchmark::State &state)
{
    CountyServer &server = largeCounty();
    QNetworkAccessManager nam;
    const QPointF c = server.county().parcels[1234].bounds.center();
    QUrl u = server.baseUrl();
    u.setPath(QStringLiteral("/ArcGIS/rest/services/Parcels/MapServer/0/query"));
    QUrlQuery q;
    // Fixed notation with two decimals keeps large coordinates whole: 2101234.567 is sent as
    // 2101234.57, where the default format would give 2.10123e+06.
    q.addQueryItem("geometry", QStringLiteral("%1,%2").arg(c.x(), 0, 'f', 2).arg(c.y(), 0, 'f', 2));
    q.addQueryItem("geometryType", "esriGeometryPoint");
    q.addQueryItem("inSR", "2264");
    q.addQueryItem("f", "json");
    u.setQuery(q);
    for (auto _ : state)
        benchmark::DoNotOptimize(fetch(nam, u));
}
BENCHMARK(BM_ParcelAtPoint)->Unit(benchmark::kMillisecond);

static void BM_OwnerSearch(benchmark::State &state)
{
    CountyServer &server = largeCounty();
    QNetworkAccessManager nam;
    // Declared after the network manager it points to, so it is destroyed first.
    amf::RemotingChannel channel(&nam);
    QUrl endpoint = server.baseUrl();
    endpoint.setPath(QStringLiteral("/blazeds/messagebroker/amf"));
    channel.setEndpoint(endpoint);
    channel.setDestination(QStringLiteral("PropertyService"));
    for (auto _ : state) {
        // Every owner beginning with "SMITH": a scan of the accounts, sorted, a few hundred rows.
        amf::PendingCall *call = channel.call(QStringLiteral("SearchRealEstateAccounts"),
                                              {QStringLiteral("OWNER LIKE 'SMITH%'"),
                                               QStringLiteral("OWNER"), QStringLiteral("Owner")});
        QEventLoop loop;
        QObject::connect(call, &amf::PendingCall::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
BENCHMARK(BM_OwnerSearch)->Unit(benchmark::kMillisecond);
