#include "CountyGps.h"

#include <QTest>
#include <proj.h>

#include <memory>

// The conversion is checked against PROJ's own Lambert conformal conic, set up with the very
// constants of the app, so a slip in any step of the formula shows up as a difference.
class tst_CountyGps : public QObject
{
    Q_OBJECT

private slots:
    void origin();
    void quadrants_data();
    void quadrants();
    void matchesProj();
    void box_data();
    void box();
};

void tst_CountyGps::origin()
{
    const QPointF p = CountyGps::ddToSp({-79.0, 33.75});
    QCOMPARE_LE(std::abs(p.x() - 2000000.002616666), 1e-6);
    QCOMPARE_LE(std::abs(p.y()), 1e-6);
}

void tst_CountyGps::quadrants_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<bool>("east");
    QTest::addColumn<bool>("north");
    QTest::newRow("north-east") << -78.5 << 35.8 << true << true;
    QTest::newRow("north-west") << -79.4 << 36.0 << false << true;
    QTest::newRow("south-east") << -78.9 << 33.5 << true << false;
}

void tst_CountyGps::quadrants()
{
    QFETCH(double, lon);
    QFETCH(double, lat);
    QFETCH(bool, east);
    QFETCH(bool, north);
    const QPointF p = CountyGps::ddToSp({lon, lat});
    QCOMPARE(p.x() > CountyGps::falseEasting, east);
    QCOMPARE(p.y() > 0, north);
}

void tst_CountyGps::matchesProj()
{
    // Feet throughout: PROJ takes the semi-major axis and the false easting as plain lengths,
    // so handing it feet gives feet back.
    const QByteArray def =
        QStringLiteral("+proj=lcc +a=%1 +e=%2 +lon_0=%3 +lat_1=%4 +lat_2=%5 +lat_0=%6 +x_0=%7 "
                       "+y_0=%8 +no_defs")
            .arg(CountyGps::semiMajorAxisFeet, 0, 'g', 17)
            .arg(CountyGps::eccentricity, 0, 'g', 17)
            .arg(CountyGps::centralMeridian, 0, 'g', 17)
            .arg(CountyGps::standardParallel1, 0, 'g', 17)
            .arg(CountyGps::standardParallel2, 0, 'g', 17)
            .arg(CountyGps::latitudeOfOrigin, 0, 'g', 17)
            .arg(CountyGps::falseEasting, 0, 'g', 17)
            .arg(CountyGps::falseNorthing, 0, 'g', 17)
            .toLatin1();
    std::unique_ptr<PJ_CONTEXT, decltype(&proj_context_destroy)> ctx(proj_context_create(),
                                                                     proj_context_destroy);
    std::unique_ptr<PJ, decltype(&proj_destroy)> pj(proj_create(ctx.get(), def.constData()),
                                                    proj_destroy);
    QVERIFY2(pj, proj_context_errno_string(ctx.get(), proj_context_errno(ctx.get())));

    double worst = 0;
    // Across the county and well beyond it, the origin and the standard parallels included.
    for (double lat = 33.0; lat <= 37.01; lat += 0.25) {
        for (double lon = -81.0; lon <= -77.0; lon += 0.25) {
            const PJ_COORD in = proj_coord(proj_torad(lon), proj_torad(lat), 0, 0);
            const PJ_COORD out = proj_trans(pj.get(), PJ_FWD, in);
            const QPointF ours = CountyGps::ddToSp({lon, lat});
            worst = std::max({worst, std::abs(ours.x() - out.xy.x), std::abs(ours.y() - out.xy.y)});
        }
    }
    // A thousandth of a foot: far below GPS accuracy, far above rounding.
    QCOMPARE_LE(worst, 1e-3);
}

void tst_CountyGps::box_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("inside");
    QTest::newRow("centre") << 2100000.0 << 750000.0 << true;
    QTest::newRow("x at min") << 2001465.0 << 750000.0 << false;
    QTest::newRow("x just above min") << 2001465.01 << 750000.0 << true;
    QTest::newRow("x at max") << 2221323.0 << 750000.0 << false;
    QTest::newRow("x just below max") << 2221322.99 << 750000.0 << true;
    QTest::newRow("y at min") << 2100000.0 << 644118.0 << false;
    QTest::newRow("y just above min") << 2100000.0 << 644118.01 << true;
    QTest::newRow("y at max") << 2100000.0 << 846796.0 << false;
    QTest::newRow("y just below max") << 2100000.0 << 846795.99 << true;
    QTest::newRow("far away") << 0.0 << 0.0 << false;
}

void tst_CountyGps::box()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, inside);
    QCOMPARE(CountyGps::insideCounty({x, y}), inside);
}

QTEST_GUILESS_MAIN(tst_CountyGps)
#include "tst_countyGps.moc"
