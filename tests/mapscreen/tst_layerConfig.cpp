/*
 * Checks how LayerConfig sorts a parsed configuration into an optional base layer, an imagery list
 * and an operational list, using JSON text alone. Each row of build_data() runs through build(),
 * which parses the text, constructs the LayerConfig and compares the layers as strings made by
 * describe(). A property that describe() does not print, such as the address, is therefore checked
 * only through its effect on whether a layer is built.
 */
#include "LayerConfig.h"

#include <QJsonDocument>
#include <QTest>

// Each row gives a configuration and the layers it must yield, written one per layer as
// kind:id:visible:opacity[:sub-layers], with "-" where the sub-layers are left to the service.
class tst_LayerConfig : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
};

static QString describe(const LayerDef &s)
{
    // Indexed by the numeric value of LayerDef::Kind, so the names must stay in the order of that
    // enum.
    static const char *kinds[] = {"tiled", "image", "dynamic"};
    QString text = QStringLiteral("%1:%2:%3:%4")
                       .arg(QLatin1String(kinds[int(s.kind)]), s.id)
                       .arg(s.visible ? 1 : 0)
                       .arg(s.opacity);
    // Only dynamic layers get the sub-layer part; for the other kinds the string ends at the
    // opacity.
    if (s.kind == LayerDef::Kind::Dynamic) {
        QStringList ids;
        // An absent list and an empty one mean different things: absent prints "-", empty prints
        // "[]", as the labels and zoning layers below show.
        if (s.visibleLayers) {
            for (int id : *s.visibleLayers)
                ids << QString::number(id);
        }
        text += QLatin1Char(':') + (s.visibleLayers
                                        ? QLatin1Char('[') + ids.join(',') + QLatin1Char(']')
                                        : QStringLiteral("-"));
    }
    return text;
}

void tst_LayerConfig::build_data()
{
    // build() fetches these columns by name and type, and each row must stream its values in this
    // order.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("image");
    QTest::addColumn<QStringList>("operational");

    QTest::newRow("no base entry")
        << QByteArray(R"({"ImageLayers":[{"type":"tiled","id":"orthos2010","visible":true}]})")
        << QString() << QStringList{"tiled:orthos2010:1:1"} << QStringList{};
    QTest::newRow("empty base array")
        << QByteArray(R"({"BaseMapLayers":[]})") << QString() << QStringList{} << QStringList{};
    QTest::newRow("base of any type is tiled, second ignored")
        << QByteArray(R"({"BaseMapLayers":[{"type":"dynamic","id":"baseMap","visible":true,
                          "url":"http://h/Base/MapServer"},{"id":"other","visible":true}]})")
        << QString("tiled:baseMap:1:1") << QStringList{} << QStringList{};
    // The dynamic and feature entries are dropped, and the given opacities 0.3 and 0.5 both come
    // out as 1. A missing "visible" means hidden, as for orthos2005.
    QTest::newRow("imagery takes tiled and image only, always opaque")
        << QByteArray(R"({"BaseMapLayers":[{"id":"baseMap"}],"ImageLayers":[
               {"type":"tiled","id":"orthos2005","opacity":0.3},
               {"type":"dynamic","id":"orthosDyn","visible":true},
               {"type":"image","id":"orthos2010","visible":true,"opacity":0.5},
               {"type":"feature","id":"orthosFeat"}]})")
        << QString("tiled:baseMap:0:1")
        << QStringList{"tiled:orthos2005:0:1", "image:orthos2010:1:1"} << QStringList{};
    // Order is kept, a missing opacity becomes 1 and 1.7 is cut to 1. Unlike the base layer, an
    // operational entry needs a known type: "wells" and "untyped" yield nothing.
    QTest::newRow("operational types, opacity and sub-layers")
        << QByteArray(R"({"BaseMapLayers":[{"id":"baseMap","visible":true}],"OperationalLayers":[
               {"type":"dynamic","id":"parcels","visible":true,"opacity":0.6,"visibleLayers":[0,2]},
               {"type":"dynamic","id":"zoning","visible":true,"visibleLayers":[]},
               {"type":"dynamic","id":"labels","opacity":0.8},
               {"type":"tiled","id":"hillshade","visible":true,"opacity":0.4,"visibleLayers":[1]},
               {"type":"image","id":"elevation","opacity":1.7},
               {"type":"feature","id":"wells","visible":true},
               {"id":"untyped","visible":true}]})")
        << QString("tiled:baseMap:1:1") << QStringList{}
        << QStringList{"dynamic:parcels:1:0.6:[0,2]", "dynamic:zoning:1:1:[]",
                       "dynamic:labels:0:0.8:-", "tiled:hillshade:1:0.4", "image:elevation:0:1"};
    // Neither the string "true" nor the number 1 is converted, so both layers are built but
    // hidden.
    QTest::newRow("visible not a boolean counts as missing")
        << QByteArray(R"({"BaseMapLayers":[{"id":"baseMap","visible":"true"}],
                          "OperationalLayers":[{"type":"dynamic","id":"d","visible":1}]})")
        << QString("tiled:baseMap:0:1") << QStringList{} << QStringList{"dynamic:d:0:1:-"};
    // Unfit values are skipped one by one without discarding the list: 1.5 has a fraction, -1 is
    // negative, "2" and null are not numbers, and 2147483648 is one more than an int holds. 4.0
    // counts as whole and becomes 4.
    QTest::newRow("sub-layers: whole numbers in range only")
        << QByteArray(R"({"OperationalLayers":[{"type":"dynamic","id":"d",
               "visibleLayers":[1.5,1e20,3,-1,"2",null,2147483647,2147483648,4.0]}]})")
        << QString() << QStringList{} << QStringList{"dynamic:d:0:1:[3,2147483647,4]"};
    // The scheme is matched without regard to case, so "HTTPS" passes, while a relative address
    // has no scheme and its layer is dropped. An entry with no address at all is still built, as
    // the other rows show.
    QTest::newRow("addresses other than http and https are not built")
        << QByteArray(R"({"BaseMapLayers":[{"id":"baseMap","url":"file:///etc/passwd"}],
               "ImageLayers":[{"type":"tiled","id":"orthosA","url":"qrc:/x"},
                              {"type":"image","id":"orthosB","url":"HTTPS://h/ImageServer"}],
               "OperationalLayers":[{"type":"dynamic","id":"a","url":"ftp://h/MapServer"},
                                    {"type":"dynamic","id":"b","url":"/ArcGIS/MapServer"},
                                    {"type":"tiled","id":"c","url":"http://h/MapServer"}]})")
        << QString() << QStringList{"image:orthosB:0:1"} << QStringList{"tiled:c:0:1"};
    // Covers an object and a string in place of an array, and an array whose elements are not
    // objects.
    QTest::newRow("arrays of the wrong shape count as empty")
        << QByteArray(
               R"({"BaseMapLayers":{"id":"baseMap"},"ImageLayers":"x","OperationalLayers":[3,null]})")
        << QString() << QStringList{} << QStringList{};
}

void tst_LayerConfig::build()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, base);
    QFETCH(QStringList, image);
    QFETCH(QStringList, operational);

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Stops on a typing error in a row's JSON, which would otherwise look like a configuration
    // without layers.
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    const LayerConfig config(doc.object());

    // A missing base layer is compared as an empty string, matching the rows that give QString().
    QCOMPARE(config.baseLayer() ? describe(*config.baseLayer()) : QString(), base);
    QStringList got;
    for (const LayerDef &s : config.imageLayers())
        got << describe(s);
    // List comparison covers order and count, so a surplus or misplaced layer fails too.
    QCOMPARE(got, image);
    got.clear();
    for (const LayerDef &s : config.operationalLayers())
        got << describe(s);
    QCOMPARE(got, operational);
}

QTEST_GUILESS_MAIN(tst_LayerConfig)
#include "tst_layerConfig.moc"
