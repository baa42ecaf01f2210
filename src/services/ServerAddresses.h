#pragma once

#include "Settings.h"

#include <QString>
#include <QUrl>

// Every address the app asks its servers for, each joined onto its base in Settings by
// MapRequests::appendPath, so that a base with or without a trailing "/" gives one address.
namespace ServerAddresses {

// Map server
QUrl configuration(const Settings &settings);
QUrl remoting(const QUrl &mapServer);
QUrl streetList(const Settings &settings, const QString &requestText);
QUrl parcelLayer(const Settings &settings);
QUrl geometryService(const Settings &settings);
QUrl servicesMap(const Settings &settings);

// County web server
QString taxPage(const Settings &settings, const QString &reid);
// The photos' folder, ending in "/"; a photo's folder and file name are appended as the
// server names them.
QString photoFolder(const Settings &settings);
QUrl deedDocument(const Settings &settings, const QString &docNum);

// Street-imagery host
QUrl streetImageryLookup(const Settings &settings, const QString &latLon);

} // namespace ServerAddresses
