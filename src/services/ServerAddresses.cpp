/*
 * Builds each address from one of three bases in Settings, the map server, the county web server
 * or the imagery host, and a fixed relative path. Nothing is requested here; callers get a QUrl,
 * or a string for the tax page and the photo folder. The remoting address takes the bare map
 * server because PropertyService is constructed with that alone.
 */
#include "ServerAddresses.h"

#include "MapRequests.h"

namespace ServerAddresses {

QUrl configuration(const Settings &settings)
{
    return MapRequests::appendPath(settings.mapServer, QStringLiteral("talvo_mobile/config.txt"));
}

QUrl remoting(const QUrl &mapServer)
{
    return MapRequests::appendPath(mapServer, QStringLiteral("blazeds/messagebroker/amf"));
}

QUrl streetList(const Settings &settings, const QString &requestText)
{
    QUrl url =
        MapRequests::appendPath(settings.mapServer, QStringLiteral("php/android/GetStreets.php"));
    // Encoding the text first keeps its reserved characters out of the query's syntax: A&B ST is
    // sent as A%26B%20ST, one parameter. Strict mode then takes the encoded text as it stands.
    url.setQuery(QStringLiteral("text=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(requestText)),
                 QUrl::StrictMode);
    return url;
}

QUrl parcelLayer(const Settings &settings)
{
    // The final 0 selects a single layer of the map service, whereas servicesMap addresses a whole
    // service.
    return MapRequests::appendPath(settings.mapServer,
                                   QStringLiteral("ArcGIS/rest/services/Parcels/MapServer/0"));
}

QUrl geometryService(const Settings &settings)
{
    // Here arcgis is in lower case, unlike the two map services; URL paths can be case-sensitive,
    // so keep each spelling.
    return MapRequests::appendPath(
        settings.mapServer,
        QStringLiteral("arcgis/rest/services/Utilities/Geometry/GeometryServer"));
}

QUrl servicesMap(const Settings &settings)
{
    return MapRequests::appendPath(settings.mapServer,
                                   QStringLiteral("ArcGIS/rest/services/Services/MapServer"));
}

QString taxPage(const Settings &settings, const QString &reid)
{
    // Fully encoded, so the string can be handed on as a link without further escaping.
    return MapRequests::withQuery(MapRequests::appendPath(settings.countyWeb,
                                                          QStringLiteral("realestate/Account.asp")),
                                  {{QStringLiteral("id"), reid}})
        .toString(QUrl::FullyEncoded);
}

QString photoFolder(const Settings &settings)
{
    return MapRequests::appendPath(settings.countyWeb, QStringLiteral("realestate/photos/mvideo/"))
        .toString();
}

QUrl deedDocument(const Settings &settings, const QString &docNum)
{
    // The number comes from the server: it is encoded where it enters the query.
    return MapRequests::withQuery(
        MapRequests::appendPath(settings.countyWeb, QStringLiteral("tarnivel/pdfview.aspx")),
        {{QStringLiteral("RecordDate"), QString()}, {QStringLiteral("docid"), docNum}});
}

QUrl streetImageryLookup(const Settings &settings, const QString &latLon)
{
    QUrl url = MapRequests::appendPath(settings.streetImagery, QStringLiteral("cbk"));
    // The pair goes in as passed, so the caller supplies plain coordinates such as 35.5,-78.5.
    url.setQuery(QStringLiteral("output=json&ll=") + latLon);
    return url;
}

} // namespace ServerAddresses
