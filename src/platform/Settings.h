#pragma once

#include <QUrl>

// Server addresses the app talks to. The build compiles in defaults (CMake cache variables);
// tests hand their own, pointing at servers on free ports.
struct Settings
{
    QUrl mapServer;     // configuration, remoting, street list, parcel layer, geometry service
    QUrl countyWeb;     // tax pages, photos, deed documents
    QUrl streetImagery; // panorama lookup and viewer page
    QUrl probeUrl;      // address watched by the reachability probe

    // Transfer timeouts: a request that moves no byte for so long fails like any other, so that
    // a server that never answers cannot keep the busy indicator up.
    int callTimeoutMs = 30000;  // property-service calls, street list, configuration, map tasks
    int imageTimeoutMs = 15000; // tiles and export images

    static Settings defaults();
    // Every address on one base, as the local county services answer them all.
    static Settings forBase(const QUrl &base);
};
