/*
 * Checks the text of the addresses that ServerAddresses builds from a Settings made for one base
 * address. joined() runs once for each row of joined_data(), and valuesAreEncoded() passes in
 * characters that have a meaning inside a query. Only strings are compared; no server is
 * contacted.
 */
#include "ServerAddresses.h"

#include <QtTest>

// Every address is joined the same way whatever the base looks like: with or without a
// trailing "/", with a path of its own.
class TestServerAddresses : public QObject
{
    Q_OBJECT

private slots:
    void joined_data();
    void joined();
    void valuesAreEncoded();
};

void TestServerAddresses::joined_data()
{
    QTest::addColumn<QString>("base");
    // What each address must start with, ending in exactly one slash. The bases "/gis" and "/gis/"
    // both expect "/gis/", so a doubled or lost slash fails.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("bare host") << "http://county.example:8417"
                               << "http://county.example:8417/";
    QTest::newRow("trailing slash") << "http://county.example/"
                                    << "http://county.example/";
    QTest::newRow("own path") << "https://county.example/gis"
                              << "https://county.example/gis/";
    QTest::newRow("own path, slash") << "https://county.example/gis/"
                                     << "https://county.example/gis/";
}

void TestServerAddresses::joined()
{
    QFETCH(QString, base);
    QFETCH(QString, prefix);
    const Settings s = Settings::forBase(QUrl(base));
    // Compares the encoded form, because the default QUrl text decodes some escapes and could hide
    // a difference.
    const auto text = [](const QUrl &url) { return url.toString(QUrl::FullyEncoded); };

    QCOMPARE(text(ServerAddresses::configuration(s)), prefix + "talvo_mobile/config.txt");
    QCOMPARE(text(ServerAddresses::remoting(s.mapServer)), prefix + "blazeds/messagebroker/amf");
    QCOMPARE(text(ServerAddresses::streetList(s, "MAIN")),
             prefix + "php/android/GetStreets.php?text=MAIN");
    QCOMPARE(text(ServerAddresses::parcelLayer(s)),
             prefix + "ArcGIS/rest/services/Parcels/MapServer/0");
    QCOMPARE(text(ServerAddresses::geometryService(s)),
             prefix + "arcgis/rest/services/Utilities/Geometry/GeometryServer");
    QCOMPARE(text(ServerAddresses::servicesMap(s)),
             prefix + "ArcGIS/rest/services/Services/MapServer");
    // This and the photo folder are already text, so they are compared without the helper.
    QCOMPARE(ServerAddresses::taxPage(s, "0012345"), prefix + "realestate/Account.asp?id=0012345");
    QCOMPARE(ServerAddresses::photoFolder(s), prefix + "realestate/photos/mvideo/");
    QCOMPARE(text(ServerAddresses::streetImageryLookup(s, "35.7,-78.6")),
             prefix + "cbk?output=json&ll=35.7,-78.6");
}

void TestServerAddresses::valuesAreEncoded()
{
    // Texts typed by the user or sent by a server cannot add parameters of their own.
    const Settings s = Settings::forBase(QUrl("http://county.example"));
    // "&" becomes %26, "=" becomes %3D and the space %20, which leaves one text parameter instead
    // of a second one named B.
    QCOMPARE(ServerAddresses::streetList(s, "A&B=C D").toString(QUrl::FullyEncoded),
             QString("http://county.example/php/android/GetStreets.php?text=A%26B%3DC%20D"));
    QCOMPARE(ServerAddresses::taxPage(s, "0 X&id=9"),
             QString("http://county.example/realestate/Account.asp?id=0%20X%26id%3D9"));
}

QTEST_GUILESS_MAIN(TestServerAddresses)
#include "tst_serveraddresses.moc"
