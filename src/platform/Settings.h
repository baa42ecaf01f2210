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

    static Settings defaults();
    // Every address on one base, as the local county services answer them all.
    static Settings forBase(const QUrl &base);
};
