#pragma once

#include "TestHttpServer.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRgb>

// Map services for the tests, served by a TestHttpServer:
//   /Base/MapServer      a cached service: origin (0, 10240), 256-pixel tiles, levels 0–5 at
//                        32, 16, 8, 4, 2 and 1 units per pixel; each tile one colour (tileColor)
//   /Aerial/MapServer    the same scheme, tiles in aerialColor
//   /Overlay/MapServer   a dynamic service with sub-layers 0 (shown), 1 (hidden), 2 (shown);
//                        an export is transparent with a solid block in its middle quarter
//   /Imagery/ImageServer an image service whose exports are one colour
// Tile and export replies can be delayed; tiles listed in missingTiles answer 404.
class FakeMapServices
{
public:
    FakeMapServices();

    TestHttpServer &server() { return m_server; }
    QUrl url(const QString &path) const { return m_server.url(path); }

    static QRgb tileColor(int level, int row, int col);
    static constexpr QRgb aerialColor = 0xff2e8b57;
    static constexpr QRgb imageryColor = 0xff8b4513;
    // The block of the n-th export (from 1), so that tests tell replies apart.
    static QRgb exportColor(int n);

    int tileDelayMs = 0;
    int exportDelayMs = 0;
    // A delay for the n-th export only (from 1), which wins over exportDelayMs.
    QHash<int, int> exportDelays;
    bool failServiceJson = false;
    int exportCount() const { return m_exports; }

private:
    TestHttpServer::Response handle(const TestHttpServer::Request &request);

    TestHttpServer m_server;
    int m_exports = 0;
};
