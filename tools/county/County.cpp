/*
 * Builds a made-up county in memory: neighbourhoods with streets and lots, ownership accounts with
 * deeds and photos, address tables, map service layers and water. generate() runs the stages in a
 * fixed order, because parcels point to the streets and neighbourhoods made before them and
 * accounts read all three. Records refer to one another by list position, so the lists are only
 * appended to while building. One Rng made from the seed passes through every stage, so adding,
 * removing or moving a draw changes what follows it for the same seed. Data::account() and
 * Data::parcel() later find records through index maps.
 */
#include "County.h"

#include "Rng.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace County {
namespace {

// Shared pool: besides streets it supplies subdivisions, business owners, schools and fire
// departments. Changing its length or order therefore alters far more than street names for a
// given seed.
const QList<QString> StreetNames = {
    "OAK GROVE",
    "MAPLE",
    "HOLLY SPRINGS",
    "CEDAR FORK",
    "PINE HOLLOW",
    "WILLOW CREEK",
    "MAGNOLIA",
    "DOGWOOD",
    "BIRCH",
    "HICKORY RIDGE",
    "SYCAMORE",
    "CHESTNUT",
    "POPLAR",
    "WALNUT",
    "ELM",
    "ASPEN",
    "LAUREL",
    "JUNIPER",
    "SASSAFRAS",
    "REDBUD",
    "CYPRESS",
    "SPRUCE",
    "MAIN",
    "CHURCH",
    "MILL",
    "COUNTRY CLUB",
    "LAKE WHEELER",
    "TEN TEN",
    "OLD STAGE",
    "BUFFALOE",
    "JONES FRANKLIN",
    "SIX FORKS",
    "FALLS OF NEUSE",
    "LEESVILLE",
    "EBENEZER CHURCH",
    "O'KELLY CHAPEL",
    "KILDAIRE FARM",
    "TRYON",
    "PENNY",
    "OPTIMIST FARM",
    "AVENT FERRY",
    "HOLLAND CHURCH",
    "BASS LAKE",
    "SUNSET LAKE",
    "WHITE OAK",
    "BARTON CREEK",
    "SWIFT CREEK",
    "MIDDLE CREEK",
    "PANTHER BRANCH",
    "BUCKHORN",
    "RAND",
    "FAYETTEVILLE",
    "WAKE FOREST",
    "ROCK QUARRY",
    "BATTLE BRIDGE",
    "AUBURN KNIGHTDALE",
    "POOLE",
    "HODGE",
    "SMITHFIELD",
    "MITCHELL MILL",
    "FORESTVILLE",
    "STONY HILL",
    "PURNELL",
    "HARRIS",
    "CARPENTER FIRE STATION",
    "GREEN LEVEL CHURCH",
    "JENKS",
    "BEAVER CREEK",
    "REEDY CREEK",
    "BLUE RIDGE",
    "GLENWOOD",
    "OBERLIN",
    "LASSITER MILL",
    "STRICKLAND",
    "BAILEYWICK",
    "LOUISBURG",
    "NEW HOPE",
    "HARDEN",
    "MEADOWMONT",
    "FOXCROFT",
    "BRIAR PATCH",
    "QUAIL HOLLOW",
    "DEER RUN",
    "FOX CHASE",
    "TURKEY CREEK",
    "HAWKS NEST",
    "EAGLE ROCK",
    "FALCON RIDGE",
    "HERON POND",
    "WREN",
    "CARDINAL",
    "BLUEBIRD",
    "ROBIN HOOD",
    "SHERWOOD",
    "CAMELOT",
    "AVALON",
    "PEMBROKE",
    "BRADFORD",
    "CANTERBURY",
    "WINDSOR",
    "DEVONSHIRE",
    "KENSINGTON",
    "SALISBURY",
    "HALIFAX",
    "WILMINGTON",
    "BLOUNT",
    "PERSON",
    "DAWSON",
    "MCDOWELL",
    "SALEM",
    "SHILOH",
};
const QList<QString> StreetTypes = {"RD",  "ST",   "AVE", "DR",  "LN",  "CT",
                                    "WAY", "BLVD", "PL",  "CIR", "TRL", "PKWY"};
// Some surnames hold an apostrophe or a non-ASCII letter, so code that quotes, compares or encodes
// owner names has to cope with both.
const QList<QString> LastNames = {
    "SMITH",    "JOHNSON", "WILLIAMS", "BROWN",    "JONES",    "MILLER",   "DAVIS",     "WILSON",
    "ANDERSON", "TAYLOR",  "THOMAS",   "MOORE",    "MARTIN",   "JACKSON",  "THOMPSON",  "WHITE",
    "HARRIS",   "CLARK",   "LEWIS",    "ROBINSON", "WALKER",   "YOUNG",    "ALLEN",     "KING",
    "WRIGHT",   "SCOTT",   "HILL",     "GREEN",    "ADAMS",    "BAKER",    "NELSON",    "CARTER",
    "MITCHELL", "PEREZ",   "ROBERTS",  "TURNER",   "PHILLIPS", "CAMPBELL", "PARKER",    "EVANS",
    "EDWARDS",  "COLLINS", "STEWART",  "MORRIS",   "O'NEIL",   "O'BRIEN",  "D'AMICO",   "O'CONNOR",
    "MCDONALD", "PEÑA",    "NGUYEN",   "PATEL",    "KIM",      "CHEN",     "HERNANDEZ", "LOPEZ",
    "GONZALEZ", "BULLOCK", "HOLLOWAY", "UPCHURCH",
};
const QList<QString> FirstNames = {
    "JAMES",   "MARY",      "ROBERT",  "PATRICIA", "JOHN",    "JENNIFER", "MICHAEL", "LINDA",
    "DAVID",   "ELIZABETH", "WILLIAM", "BARBARA",  "RICHARD", "SUSAN",    "JOSEPH",  "JESSICA",
    "THOMAS",  "SARAH",     "CHARLES", "KAREN",    "DANIEL",  "NANCY",    "MATTHEW", "LISA",
    "ANTHONY", "BETTY",     "MARK",    "MARGARET", "DONALD",  "SANDRA",   "STEVEN",  "ASHLEY",
    "PAUL",    "KIMBERLY",  "ANDREW",  "EMILY",    "JOSHUA",  "DONNA",    "KENNETH", "MICHELLE",
};
const QList<QString> BusinessWords = {"PROPERTIES", "HOLDINGS",    "INVESTMENTS",
                                      "REALTY",     "DEVELOPMENT", "PARTNERS"};
const QList<QString> Townships = {"CEDAR FORK",   "SWIFT CREEK", "BUCKHORN",    "PANTHER BRANCH",
                                  "MIDDLE CREEK", "WHITE OAK",   "HOUSE CREEK", "NEW LIGHT"};
const QList<QString> Towns = {"HOLLY SPRINGS", "APEX",       "GARNER",
                              "FUQUAY-VARINA", "ROLESVILLE", "WENDELL"};
const QList<QString> DesignStyles = {"Conventional", "Ranch",    "Split Level", "Colonial",
                                     "Contemporary", "Bungalow", "Cape Cod",    "Townhouse"};
// Repeats act as weights: SINGLE FAMILY fills three of the seven slots, so it is drawn three times
// as often as DUPLEX.
const QList<QString> TypeUses = {"SINGLE FAMILY", "SINGLE FAMILY", "SINGLE FAMILY", "DUPLEX",
                                 "MOBILE HOME",   "OFFICE",        "RETAIL"};

// Gives midnight UTC unless a time is passed. Converting such a value to a zone west of UTC would
// show the previous day.
QDateTime utcDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Qt::UTC keeps the date in place (a time-zone object would cost an allocation each).
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Returns text rather than a number so that leading zeros survive: a count of 4 can give "0042".
QString digits(Rng &rng, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QChar('0' + rng.range(0, 9));
    return s;
}

// One draw splits the owners: below 0.08 a company, up to 0.30 a couple, up to 0.55 a person with
// a middle initial, and otherwise a plain name. A company takes the first word of a street name,
// so "OAK GROVE" can become "OAK HOLDINGS LLC". buildAccounts() tests for that " LLC" ending to
// set the bill class.
QString ownerName(Rng &rng)
{
    const double r = rng.real();
    // Drawn before the branches, so a company uses up this draw too; moving it below would shift
    // the random sequence.
    const QString last = rng.pick(LastNames);
    if (r < 0.08)
        return rng.pick(StreetNames).split(' ').first() + " " + rng.pick(BusinessWords) + " LLC";
    if (r < 0.30)
        return last + ", " + rng.pick(FirstNames) + " & " + rng.pick(FirstNames);
    if (r < 0.55)
        return last + ", " + rng.pick(FirstNames) + " " + QChar('A' + rng.range(0, 25));
    return last + ", " + rng.pick(FirstNames);
}

// QRectF calls its smallest y the top, which is the south edge when y points up. The ring thus
// runs south-west, north-west, north-east, south-east and back to the first corner.
QPolygonF rectRing(const QRectF &r)
{
    // Clockwise in map coordinates (y up), closed: outer rings run clockwise in GeoServices.
    return QPolygonF({r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft()});
}

// Hands out street names that are unique across the county. One instance must serve all the
// neighbourhoods, since uniqueness rests on its set of used names. It holds the Rng by reference,
// so the generator has to outlive it.
struct StreetNamer
{
    Rng &rng;
    QSet<QString> used;
    QString prefix, name, type, suffix, full;

    // Leaves its result in the member fields, which the next call overwrites, so callers copy them
    // into a Street first.
    void next()
    {
        for (int attempt = 0;; ++attempt) {
            name = rng.pick(StreetNames);
            type = rng.pick(StreetTypes);
            prefix = rng.chance(0.12) ? rng.pick(QList<QString>{"N", "S", "E", "W"}) : QString();
            suffix = rng.chance(0.05) ? rng.pick(QList<QString>{"N", "S", "EXT"}) : QString();
            // Attempts 0 to 50 use the plain name. From attempt 51 the counter is added, as in
            // "ELM 51 RD", and since it keeps growing while the used set is finite, the loop must
            // end.
            if (attempt > 50)
                name += " " + QString::number(attempt); // pool exhausted: still unique
            // Uniqueness is judged on the whole name: "ELM ST", "ELM RD" and "N ELM ST" can exist
            // side by side.
            full = joinStreetName(prefix, name, type, suffix);
            if (!used.contains(full)) {
                used.insert(full);
                return;
            }
        }
    }
};

} // namespace

// Skips empty parts, so a missing prefix or suffix leaves no stray space: only "SIX FORKS" and
// "RD" filled in gives "SIX FORKS RD".
QString joinStreetName(const QString &prefix, const QString &name, const QString &type,
                       const QString &suffix)
{
    QStringList parts;
    for (const QString &p : {prefix, name, type, suffix})
        if (!p.isEmpty())
            parts << p;
    return parts.join(' ');
}

// Returns null for an unknown reid. The pointer leads into the accounts list, so it is good only
// while this Data exists and that list is not changed.
const Account *Data::account(const QString &reid) const
{
    const auto it = accountByReid.constFind(reid);
    return it == accountByReid.cend() ? nullptr : &accounts[*it];
}

// Same contract as account(): null when the pin is unknown, otherwise a pointer into the parcels
// list that a change to the list can invalidate.
const Parcel *Data::parcel(const QString &pin) const
{
    const auto it = parcelByPin.constFind(pin);
    return it == parcelByPin.cend() ? nullptr : &parcels[*it];
}

namespace {

constexpr double CellW = 7000, CellH = 4500, Margin = 2000;
// These sizes depend on each other. Half a road plus a lot takes 225 on each side of a street, so
// two facing rows use 450 of the 500 between streets and leave a strip of 50 behind the lots. A
// LotDepth above 225 would make lots overlap.
constexpr double StreetSpacingY = 500, StreetSpacingX = 1000, LotDepth = 200, HalfRoad = 25;

// Fills one grid cell after another with a neighbourhood until the target is met. If the cells run
// out first, the county ends up with fewer parcels than asked for.
void buildStreetsAndParcels(Data &d, Rng &rng, int target)
{
    const QRectF area = GpsBox.adjusted(Margin, Margin, -Margin, -Margin);
    // Truncation drops partial cells at the far edges, so a neighbourhood never reaches past the
    // margin.
    const int cols = int(area.width() / CellW), rows = int(area.height() / CellH);
    QList<int> cells(cols * rows);
    for (int i = 0; i < cells.size(); ++i)
        cells[i] = i;
    // The first neighbourhood sits at the middle of the county; the rest spread at random.
    const int centre = (rows / 2) * cols + cols / 2;
    std::swap(cells[0], cells[centre]);
    // Shuffles the slots from 1 upwards. Stopping at i > 1 and drawing from 1 keeps the middle
    // cell in slot 0, where it is used first.
    for (int i = int(cells.size()) - 1; i > 1; --i)
        std::swap(cells[i], cells[rng.range(1, i)]);

    StreetNamer namer{rng, {}, {}, {}, {}, {}, {}};
    int cellIndex = 0;
    while (d.parcels.size() < target && cellIndex < cells.size()) {
        const int cell = cells[cellIndex++];
        const double cx = area.left() + (cell % cols) * CellW;
        const double cy = area.top() + (cell / cols) * CellH;
        // The upper limits are bound to the cell size. With v = 6 the width is 5000, leaving an
        // offset of 500 to 1500; with h = 7 the height is 3500 and the y offset can only be 500.
        // One more row would turn that range upside down.
        const int h = rng.range(3, 7), v = rng.range(3, 6);
        const double w = (v - 1) * StreetSpacingX, ht = (h - 1) * StreetSpacingY + 500;
        const double x0 = cx + rng.real(500, CellW - w - 500);
        const double y0 = cy + rng.real(500, CellH - ht - 500);

        Neighbourhood nb;
        // The id equals the position in the list, and later stages index with it directly.
        nb.id = int(d.neighbourhoods.size());
        nb.area = QRectF(x0, y0, w, ht);
        const QPointF mid = GpsBox.center();
        const double dist =
            std::hypot(nb.area.center().x() - mid.x(), nb.area.center().y() - mid.y());
        // The middle cell lies well within this radius, so the first neighbourhood is a city one.
        // The flag also decides later whether its parcels get city address points.
        nb.inCity = dist < 30000;
        nb.city = nb.inCity ? QStringLiteral("TARV CITY") : rng.pick(Towns);
        nb.township = rng.pick(Townships);
        nb.subdivision = rng.pick(StreetNames) + " " +
                         rng.pick(QList<QString>{"SUB", "ESTATES", "PARK", "VILLAGE", "FARMS"});
        d.neighbourhoods << nb;

        // The north-south streets only frame the blocks; lots are laid along the east-west streets
        // below.
        for (int j = 0; j < v; ++j) {
            namer.next();
            Street s{int(d.streets.size()),
                     namer.prefix,
                     namer.name,
                     namer.type,
                     namer.suffix,
                     namer.full,
                     QPolygonF({QPointF(x0 + j * StreetSpacingX, y0),
                                QPointF(x0 + j * StreetSpacingX, y0 + ht)}),
                     nb.id,
                     false};
            d.streets << s;
        }
        for (int k = 0; k < h && d.parcels.size() < target; ++k) {
            namer.next();
            // Starting half a spacing in keeps the outer lots within the neighbourhood: the first
            // row reaches down to y0 + 25 and the last up to y0 + ht - 25.
            const double y = y0 + 250 + k * StreetSpacingY;
            Street s{int(d.streets.size()),
                     namer.prefix,
                     namer.name,
                     namer.type,
                     namer.suffix,
                     namer.full,
                     QPolygonF({QPointF(x0, y), QPointF(x0 + w, y)}),
                     nb.id,
                     false};
            d.streets << s;
            for (int seg = 0; seg < v - 1; ++seg) {
                for (int side = 0; side < 2; ++side) {
                    // Each block stays 50 clear of the cross streets at both ends, which leaves
                    // 900 of the 1000 for lots.
                    const double start = x0 + seg * StreetSpacingX + 2 * HalfRoad;
                    const double end = start + StreetSpacingX - 4 * HalfRoad;
                    double x = start;
                    while (x < end - 1 && d.parcels.size() < target) {
                        double lw = rng.pick(QList<double>{80, 100, 100, 100, 120, 150});
                        // The last lot takes up any remainder too narrow to stand alone. With 170
                        // left and a width of 100 drawn, 70 would remain, so the lot becomes 170
                        // wide. It also trims a width that would run past the end of the block.
                        if (end - (x + lw) < 80)
                            lw = end - x;
                        const double py = side == 0 ? y - HalfRoad - LotDepth : y + HalfRoad;
                        const QRectF r(x, py, lw, LotDepth);
                        Parcel p;
                        p.objectId = int(d.parcels.size()) + 1;
                        // The pin encodes neighbourhood, row with side, and offset from the west
                        // edge: neighbourhood 2, second row, north side, offset 150 gives "1002"
                        // "03" "0150". Lots in a row start at least 80 apart, so the offsets
                        // differ and pins stay unique.
                        p.pin = QStringLiteral("%1%2%3")
                                    .arg(1000 + nb.id, 4, 10, QChar('0'))
                                    .arg(k * 2 + side, 2, 10, QChar('0'))
                                    .arg(int(x - x0), 4, 10, QChar('0'));
                        p.ring = rectRing(r);
                        p.bounds = r;
                        p.street = s.id;
                        // House numbers rise by 2 for every 10 units eastward, even on side 0 and
                        // odd on side 1. A lot centred 105 from the west edge gets 120, and the
                        // one facing it 121.
                        p.stNum = 100 + int((r.center().x() - x0) / 10) * 2 + side;
                        p.siteAddress = QString::number(p.stNum) + " " + s.fullName;
                        p.neighbourhood = nb.id;
                        // Coordinates are in feet, with 43560 square feet to the acre: a lot of
                        // 100 by 200 rounds to 0.46.
                        p.acres = std::round(r.width() * r.height() / 43560.0 * 100) / 100;
                        d.parcels << p;
                        x += lw;
                    }
                }
            }
        }
    }
    // Highways along the gaps between neighbourhood cells, for the map and the street list.
    const QList<QString> highways = {"US 401 HWY", "NC 55 HWY", "NC 42 HWY", "US 1 HWY",
                                     "NC 50 HWY"};
    for (int i = 0; i < highways.size(); ++i) {
        QPolygonF line;
        if (i % 2 == 0) {
            const double x = area.left() + (3 + i * 6) * CellW - 250;
            line << QPointF(x, GpsBox.top()) << QPointF(x, GpsBox.bottom());
        } else {
            const double y = area.top() + (5 + i * 8) * CellH - 250;
            line << QPointF(GpsBox.left(), y) << QPointF(GpsBox.right(), y);
        }
        // A highway has neighbourhood -1, which must not be used as an index. No parcel refers to
        // one, so the lookups in buildAccounts() never meet it.
        Street s{int(d.streets.size()),
                 {},
                 highways[i].section(' ', 0, 1),
                 "HWY",
                 {},
                 highways[i],
                 line,
                 -1,
                 true};
        d.streets << s;
    }
}

// Gives each parcel one account, or two to four when it is a condominium, and adds the deeds,
// photos and addresses that hang on each account.
void buildAccounts(Data &d, Rng &rng)
{
    int reidBase = 100000;
    for (int pi = 0; pi < d.parcels.size(); ++pi) {
        Parcel &p = d.parcels[pi];
        const Neighbourhood &nb = d.neighbourhoods[p.neighbourhood];
        const Street &st = d.streets[p.street];
        const bool condo = rng.chance(0.04);
        const int count = condo ? rng.range(2, 4) : 1;
        // Condominiums are neither vacant nor exempt. The && also skips those two draws for them,
        // so reordering the operands would change the random sequence. A plain parcel can be both
        // at once.
        const bool vacant = !condo && rng.chance(0.08);
        const bool exempt = !condo && rng.chance(0.03);
        for (int u = 0; u < count; ++u) {
            Account a;
            a.parcel = pi;
            // Steps of 1 to 3 leave gaps but never repeat, so every reid is unique and they rise
            // in list order.
            reidBase += rng.range(1, 3);
            a.reid = QStringLiteral("%1").arg(reidBase, 7, 10, QChar('0'));
            a.pin = p.pin;
            a.pinExt =
                condo ? QStringLiteral("%1").arg(u + 1, 3, 10, QChar('0')) : QStringLiteral("000");
            a.owner = exempt ? QStringLiteral("TARV COUNTY BOARD OF EDUCATION") : ownerName(rng);
            a.address = p.siteAddress + (condo ? " UNIT " + QString::number(101 + u) : QString());
            const double cr = rng.real();
            // About one account in twenty has a null county, so readers cannot count on the field
            // being filled.
            a.county = cr < 0.05   ? QString()
                       : cr < 0.08 ? QStringLiteral("")
                                   : QStringLiteral("TARV");

            a.stNum = p.stNum;
            a.dirPrefix = st.prefix;
            a.stName = st.name;
            a.stType = st.type;
            a.dirSuffix = st.suffix;
            a.fullStreetName = st.fullName;

            // Units of a condominium share the parcel's pin; the extension, "001" for the first,
            // tells them apart.
            a.detailsPin = condo ? p.pin + " " + a.pinExt : p.pin;
            a.siteAddress = a.address;
            a.city = nb.city;
            a.township = nb.township;
            a.mapName = QStringLiteral("TV%1").arg(1000 + nb.id, 4, 10, QChar('0'));
            a.propDesc = rng.chance(0.07)
                             ? QStringLiteral("")
                             : QStringLiteral("LO%1 %2").arg(rng.range(1, 99)).arg(nb.subdivision);
            const double op = rng.real();
            a.oldParcel = op < 0.10 ? QStringLiteral("  ")
                          : op < 0.30
                              ? QString()
                              : digits(rng, 4) + "-" + digits(rng, 2) + "-" + digits(rng, 4);
            // Exempt is tested before vacant here, while typeUse below looks at vacant alone. A
            // parcel that is both gets class E with the use VACANT.
            a.landClass = exempt   ? QStringLiteral("E")
                          : vacant ? QStringLiteral("V")
                                   : QStringLiteral("R");
            a.billClass = exempt                     ? QStringLiteral("EXEMPT")
                          : a.owner.endsWith(" LLC") ? QStringLiteral("BUSINESS")
                                                     : QStringLiteral("INDIVIDUAL");
            a.typeUse = vacant  ? QStringLiteral("VACANT")
                        : condo ? QStringLiteral("CONDOMINIUM")
                                : rng.pick(TypeUses);
            a.designStyle = vacant  ? QString()
                            : condo ? QStringLiteral("Townhouse")
                                    : rng.pick(DesignStyles);
            a.yearBuilt = vacant ? 0 : rng.range(1925, 2014);
            a.heatArea = vacant ? 0 : rng.range(640, 5200);
            a.bldgVal = vacant ? 0 : rng.range(40, 600) * 1000 + rng.range(0, 9) * 100;
            // Land runs from 4000 to 80000, sometimes with an extra half, so totals are not always
            // whole numbers.
            a.landVal = exempt && rng.chance(0.5)
                            ? 0.0
                            : rng.range(8, 160) * 500 + (rng.chance(0.3) ? 0.5 : 0.0);
            // An exempt account keeps its building and land values yet totals 0, so the total is
            // not always their sum.
            a.totalVal = exempt ? 0.0 : a.landVal + a.bldgVal;
            a.deedAcres = condo ? 0.0 : p.acres;

            // Mailing address: at the site, or a post-office box with the city on line 3.
            const QString cityLine = nb.city + " NC 27" + digits(rng, 3);
            if (rng.chance(0.25)) {
                a.mailAddress1 = "PO BOX " + QString::number(rng.range(1, 9999));
                a.mailAddress2 = QStringLiteral("");
                a.mailAddress3 = cityLine;
            } else {
                a.mailAddress1 = a.address;
                a.mailAddress2 = cityLine;
                a.mailAddress3 = rng.chance(0.1) ? QStringLiteral("   ") : QString();
            }
            if (rng.chance(0.15)) {
                a.salePrice = 0; // never sold since the records began
            } else {
                // Rounds to whole hundreds: a total of 150000 at a factor of 0.9123 gives 136845,
                // stored as 136800. Exempt accounts total 0, so 90000 stands in and they too get a
                // price.
                a.salePrice = int(std::lround((a.totalVal > 0 ? a.totalVal : 90000) *
                                              rng.real(0.7, 1.4) / 100.0)) *
                              100;
                // Days stop at 28 so that any month drawn makes a valid date.
                a.saleDate = utcDate(rng.range(1985, 2014), rng.range(1, 12), rng.range(1, 28));
            }
            a.deedBook = QStringLiteral("%1").arg(rng.range(1000, 15999), 6, 10, QChar('0'));
            a.deedPage = QStringLiteral("%1").arg(rng.range(1, 2999), 4, 10, QChar('0'));
            if (!rng.chance(0.05)) {
                const QDate base =
                    a.saleDate ? a.saleDate->date() : QDate(rng.range(1980, 2012), 6, 1);
                // Some deeds are stamped late in the UTC day: the details screen must show UTC
                // dates.
                a.deedDate = rng.chance(0.1)
                                 ? utcDate(base.year(), base.month(), base.day(), 23, 30)
                                 : utcDate(base.year(), base.month(), base.day());
            }

            // The index is taken before the append, so it is the position the account is about to
            // get.
            d.accountByReid.insert(a.reid, int(d.accounts.size()));
            p.accounts << int(d.accounts.size());
            d.accounts << a;

            // Deeds: none for some accounts, some without a document or a map number.
            const int deeds = rng.chance(0.1) ? 0 : rng.range(1, 3);
            for (int k = 0; k < deeds; ++k) {
                Deed deed;
                deed.reid = a.reid;
                // The first deed repeats the account's own book and page, so the two records can
                // be matched. Later ones draw their own.
                deed.deedBook =
                    k == 0 ? a.deedBook
                           : QStringLiteral("%1").arg(rng.range(1000, 15999), 6, 10, QChar('0'));
                deed.deedPage =
                    k == 0 ? a.deedPage
                           : QStringLiteral("%1").arg(rng.range(1, 2999), 4, 10, QChar('0'));
                // Drawn separately from the account's deed date, so the two can differ and the
                // deeds of an account come in no date order.
                const QDate dd = QDate(rng.range(1975, 2014), rng.range(1, 12), rng.range(1, 28));
                deed.deedDate = dd.toString(QStringLiteral("MM/dd/yyyy"));
                const double dr = rng.real();
                deed.deedDocNum = dr < 0.08   ? QString()
                                  : dr < 0.15 ? QStringLiteral("")
                                              : digits(rng, 7);
                const double br = rng.real();
                deed.bomDocNum = br < 0.35
                                     ? QStringLiteral("BM%1-%2").arg(dd.year()).arg(digits(rng, 4))
                                 : br < 0.7 ? QStringLiteral("")
                                            : QString();
                d.deeds << deed;
            }
            // Photos of the buildings.
            const int photos = vacant ? 0 : rng.range(0, 3);
            for (int k = 0; k < photos; ++k) {
                Photo ph;
                ph.reid = a.reid;
                // Dropping the last three digits groups photos by thousand: reid 0100234 goes into
                // "0100".
                ph.imageDir = QStringLiteral("%1").arg(reidBase / 1000, 4, 10, QChar('0'));
                ph.imageName = QStringLiteral("%1_%2.jpg").arg(a.reid).arg(k + 1);
                if (!rng.chance(0.1))
                    ph.dateCreated = utcDate(rng.range(2002, 2014), rng.range(1, 12),
                                             rng.range(1, 28), rng.range(8, 17));
                d.photos << ph;
            }
            // County addresses of the account.
            d.countyAddresses << CountyAddress{a.reid, a.address};
            // When mail goes to the site, this second row repeats the first, so readers must
            // accept duplicates.
            if (rng.chance(0.05))
                d.countyAddresses << CountyAddress{a.reid, a.mailAddress1};
        }
        // City address points exist only inside the city.
        if (nb.inCity) {
            // A condominium gets one point per unit, all with the same street address; the suite,
            // 101 upwards, matches the unit number in the account's address.
            const int points = condo ? count : 1;
            for (int u = 0; u < points; ++u) {
                CityAddress ca;
                ca.pin = p.pin;
                // Safe to call first() because the loop above gave the parcel at least one
                // account.
                ca.rpidMap = d.accounts[p.accounts.first()].mapName;
                ca.rpidLot = QString::number(rng.range(1, 400));
                ca.address = p.siteAddress;
                ca.addressType = condo    ? QStringLiteral("MULTI-UNIT")
                                 : vacant ? QStringLiteral("")
                                          : QStringLiteral("RESIDENTIAL");
                const double sr = rng.real();
                ca.suite = condo ? (sr < 0.2 ? QStringLiteral("  ") : QString::number(101 + u))
                                 : (sr < 0.3   ? QStringLiteral(" ")
                                    : sr < 0.6 ? QStringLiteral("")
                                               : QString());
                ca.descr = rng.chance(0.5) ? QStringLiteral("PRIMARY") : QString();
                d.cityAddresses << ca;
            }
        }
    }
}

// Cells tile the whole map extent with shared edges. Row 0 lies at the smallest y, so rows count
// from south to north.
QPolygonF gridCell(int c, int r, int cols, int rows)
{
    const QRectF e = MapExtent;
    const double w = e.width() / cols, h = e.height() / rows;
    return rectRing(QRectF(e.left() + c * w, e.top() + r * h, w, h));
}

void buildServices(Data &d, Rng &rng)
{
    int oid = 1;
    // The counter runs on across layers, so an object id is unique in the whole service. The 55
    // school areas take 1 to 55 and the fire districts start at 56. The id is also copied into the
    // attributes, keeping both in step.
    auto add = [&](int layer, const QPolygonF &ring, const QVariantMap &attrs) {
        ServiceFeature f{layer, oid++, ring, attrs};
        f.attributes.insert(QStringLiteral("OBJECTID"), f.objectId);
        d.serviceFeatures << f;
    };
    const QList<QPair<int, QPair<int, int>>> schools = {{1, {6, 5}}, {2, {4, 4}}, {3, {3, 3}}};
    // Indexed by layer number, 1 to 3; slot 0 only fills the gap.
    const QList<QString> kinds = {"", "ELEMENTARY", "MIDDLE", "HIGH"};
    for (const auto &[layer, grid] : schools) {
        for (int r = 0; r < grid.second; ++r) {
            for (int c = 0; c < grid.first; ++c) {
                const QString name = rng.pick(StreetNames) + " " + kinds[layer];
                add(layer, gridCell(c, r, grid.first, grid.second),
                    {{"NAME", name},
                     {"ADDRESS",
                      QString::number(rng.range(100, 9999)) + " " + rng.pick(StreetNames) + " RD"},
                     {"PHONE", "(919) 555-" + digits(rng, 4)},
                     {"WEBSITE",
                      "http://schools.tarv.example/" + QString(name).replace(' ', '-').toLower()}});
            }
        }
    }
    // Stations are numbered row by row from 1 to 20: row 2, column 3 is Station 14.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            add(4, gridCell(c, r, 5, 4),
                {{"NAME", rng.pick(StreetNames) + " FIRE DEPARTMENT"},
                 {"STATION", "Station " + QString::number(r * 5 + c + 1)},
                 {"PHONE", "(919) 555-" + digits(rng, 4)}});
    const QList<QString> days = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    // Five strips of full height, one for each weekday from west to east.
    for (int c = 0; c < 5; ++c)
        add(5, gridCell(c, 0, 5, 1),
            {{"DAY", days[c]},
             // A route the county's data writes as the text "null", and a district without a
             // recycling week: both as the trash service gives them.
             {"ROUTE", c == 2 ? QStringLiteral("null") : "R" + QString::number(10 + c)},
             {"RECYCLING", c == 4  ? QString("")
                           : c % 2 ? QStringLiteral("Week A")
                                   : QStringLiteral("Week B")}});
    const QList<QPair<QString, QString>> zones = {{"R-4", "Residential, 4 units per acre"},
                                                  {"R-10", "Residential, 10 units per acre"},
                                                  {"R-30", "Residential, 30 units per acre"},
                                                  {"NB", "Neighborhood Business"},
                                                  {"O&I", "Office and Institution"}};
    // S and SP are listed twice and so come up twice as often as the other types.
    const QList<QString> planTypes = {"GH", "MP", "S", "SP", "SU", "S", "SP", "ZZ"};
    const QList<QString> statuses = {"Approved", "Under Review", "Withdrawn", "Recorded"};
    for (const Neighbourhood &nb : d.neighbourhoods) {
        const auto &zone = rng.pick(zones);
        add(6, rectRing(nb.area), {{"ZONE_CODE", zone.first}, {"ZONE_DESC", zone.second}});
        if (rng.chance(0.75)) {
            // Years from before 2004 to after 2010, the case number sometimes unpadded.
            const int year = rng.range(1996, 2014);
            const QString type = rng.pick(planTypes);
            const int number = rng.chance(0.2) ? rng.range(1000, 1999) : rng.range(1, 400);
            // Only the year is padded: type SP, number 37 and year 2004 give "SP-37-04".
            QVariantMap attrs{{"CASE", QStringLiteral("%1-%2-%3")
                                           .arg(type)
                                           .arg(number)
                                           .arg(year % 100, 2, 10, QChar('0'))},
                              {"CASE_YEAR", year},
                              {"PLAN_NAME", nb.subdivision},
                              {"STATUS", rng.pick(statuses)}};
            if (rng.chance(0.05))
                attrs.insert("CASE_YEAR", QVariant()); // a plan without a year: no document link
            // The inset of 200 keeps a plan inside its zone. Even the smallest neighbourhood, 2000
            // by 1500, leaves 1600 by 1100.
            add(7, rectRing(nb.area.adjusted(200, 200, -200, -200)), attrs);
        }
    }
}

void buildHydrography(Data &d, Rng &rng)
{
    const QRectF e = MapExtent;
    for (int i = 0; i < 6; ++i) {
        QPolygonF line;
        // Streams start at 10% of the width and follow every 15%, the last at 85%, before sway and
        // lean shift them.
        const double x0 = e.left() + e.width() * (0.1 + 0.15 * i);
        const double amp = rng.real(3000, 9000), phase = rng.real(0, 6.28),
                     lean = rng.real(-0.3, 0.3);
        for (double y = e.top(); y <= e.bottom(); y += 1500)
            line << QPointF(x0 + amp * std::sin(y / 17000.0 + phase) + lean * (y - e.top()), y);
        d.streams << line;
    }
    // Twelve tries, not twelve lakes: a centre too near a neighbourhood is dropped without a new
    // draw.
    for (int i = 0; i < 12; ++i) {
        const QPointF c(rng.real(e.left() + 5000, e.right() - 5000),
                        rng.real(e.top() + 5000, e.bottom() - 5000));
        bool clash = false;
        // The border of 2500 exceeds the largest radius, 2000, so a lake stays at least 500 away
        // from any neighbourhood.
        for (const Neighbourhood &nb : d.neighbourhoods)
            clash = clash || nb.area.adjusted(-2500, -2500, 2500, 2500).contains(c);
        if (clash)
            continue;
        const double rx = rng.real(600, 2000), ry = rng.real(400, 1500);
        QPolygonF ring;
        for (int k = 0; k <= 24; ++k) {
            // The negative angle makes the ring clockwise with y up, as in rectRing(). Step 24
            // completes the turn and closes it.
            const double a = -k * 2 * M_PI / 24;
            ring << QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
        }
        d.lakes << ring;
    }
}

} // namespace

// A count below 1 is treated as 1, so there is always something to build from.
Data generate(int parcels, quint64 seed)
{
    Data d;
    d.seed = seed;
    Rng rng(seed);
    d.parcels.reserve(std::max(1, parcels));
    // Capacity only, with no effect on the result. The factors follow the odds used above: 4%
    // condominiums averaging three units give about 1.08 accounts per parcel, hence 11/10.
    d.accounts.reserve(std::max(1, parcels) * 11 / 10);
    d.deeds.reserve(std::max(1, parcels) * 2);
    d.photos.reserve(std::max(1, parcels) * 3 / 2);
    d.countyAddresses.reserve(std::max(1, parcels) * 12 / 10);
    buildStreetsAndParcels(d, rng, std::max(1, parcels));
    // Has to follow the parcel stage, since it records final list positions.
    for (int i = 0; i < d.parcels.size(); ++i)
        d.parcelByPin.insert(d.parcels[i].pin, i);
    buildAccounts(d, rng);
    buildServices(d, rng);
    buildHydrography(d, rng);
    const QRectF e = MapExtent;
    // Covers the western 62% at full height, so places further east have no newest imagery.
    d.newestImageryCoverage = QRectF(e.left(), e.top(), e.width() * 0.62, e.height());
    return d;
}

} // namespace County
