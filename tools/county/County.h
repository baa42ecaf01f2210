#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <optional>

// The generated county: every record the local county services answer with. Built once from
// (parcels, seed); the same pair always gives the same county. Tests read these records to pick
// an account, a PIN, an owner or a street and then search for it over HTTP.
namespace County {

// Map extent of the county (state-plane feet) and the box inside which every parcel lies.
inline const QRectF MapExtent(QPointF(1994600, 637200), QPointF(2228500, 854500));
inline const QRectF GpsBox(QPointF(2001465, 644118), QPointF(2221323, 846796));

struct Street
{
    int id = 0;
    QString prefix, name, type, suffix; // DIR_PREFIX, ST_NAME, ST_TYPE, DIR_SUFFIX
    QString fullName;                   // FULL_STREET_NAME
    QPolygonF line;                     // centre line, two or more points
    int neighbourhood = -1;             // -1 for the highways between neighbourhoods
    bool highway = false;
};

struct Neighbourhood
{
    int id = 0;
    QString subdivision; // "OAK GROVE SUB"
    QRectF area;
    bool inCity = false; // inside the city: its parcels carry city address points
    QString city;        // CITY_DECODE
    QString township;    // TOWNSHIP_DECODE
};

struct Parcel
{
    int objectId = 0;
    QString pin;    // PIN_NUM, ten digits, no blank
    QPolygonF ring; // closed ring, clockwise
    QRectF bounds;
    int street = 0; // id of the street it fronts
    int stNum = 0;
    QString siteAddress;
    int neighbourhood = 0;
    double acres = 0;
    QList<int> accounts; // indexes into County::Data::accounts
};

// One real-estate account with every field of the details record. A null QString is "none".
struct Account
{
    int parcel = 0; // index into parcels
    QString reid, pin, pinExt, owner, address, county;
    // details
    QString deedBook, township, oldParcel, typeUse, city, propDesc, designStyle, siteAddress,
        mapName, mailAddress1, mailAddress2, mailAddress3, landClass, billClass, detailsPin,
        deedPage;
    int yearBuilt = 0, bldgVal = 0, heatArea = 0, salePrice = 0;
    double totalVal = 0, deedAcres = 0, landVal = 0;
    std::optional<QDateTime> saleDate, deedDate;
    // address parts of the site address, for the address search
    int stNum = 0;
    QString dirPrefix, stName, stType, dirSuffix, fullStreetName;
};

struct Deed
{
    QString reid, deedBook, deedPage, deedDate, deedDocNum, bomDocNum;
};

struct Photo
{
    QString reid, imageDir, imageName;
    std::optional<QDateTime> dateCreated;
};

struct CityAddress // BrisvelAddress
{
    QString pin, rpidLot, address, addressType, suite, descr, rpidMap;
};

struct CountyAddress // TarvAddress
{
    QString reid, address;
};

// One feature of a services-map layer (fire district, school, ...).
struct ServiceFeature
{
    int layerId = 0;
    int objectId = 0;
    QPolygonF ring;
    QVariantMap attributes; // by field name
};

struct Data
{
    quint64 seed = 0;
    QList<Neighbourhood> neighbourhoods;
    QList<Street> streets;
    QList<Parcel> parcels;
    QList<Account> accounts;
    QList<Deed> deeds;
    QList<Photo> photos;
    QList<CityAddress> cityAddresses;
    QList<CountyAddress> countyAddresses;
    QList<ServiceFeature> serviceFeatures;
    QList<QPolygonF> streams; // hydrography, drawn only
    QList<QPolygonF> lakes;
    QRectF newestImageryCoverage; // where the newest aerial imagery exists

    QHash<QString, int> parcelByPin;
    QHash<QString, int> accountByReid;

    const Account *account(const QString &reid) const;
    const Parcel *parcel(const QString &pin) const;
};

// Builds the county. `parcels` is clamped to at least 1.
Data generate(int parcels, quint64 seed);

QString joinStreetName(const QString &prefix, const QString &name, const QString &type,
                       const QString &suffix);

} // namespace County
