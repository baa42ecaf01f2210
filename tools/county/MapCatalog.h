#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The map services of the county: which services exist, their kind, their layers with fields
// and aliases, and their tiling scheme. Everything that answers GeoServices REST reads this.
namespace MapCatalog {

enum class Look
{
    Base,
    Aerial1999,
    Aerial2005,
    Aerial2010,
    Aerial2013,
    Hydrography,
    Elevation,
    Parcels,
    Labels,
    Services
};

struct Field
{
    QString name, type, alias; // type as "esriFieldTypeString", …
};

struct Layer
{
    int id = 0;
    QString name;
    QString type = QStringLiteral("Feature Layer");
    QString geometryType = QStringLiteral("esriGeometryPolygon"); // empty for group/annotation
    int parentId = -1;
    QList<int> subLayerIds;
    bool defaultVisibility = true;
    QString displayField;
    QList<Field> fields;
};

enum class Kind
{
    Tiled,
    Dynamic,
    Image
};

struct Service
{
    QString name; // "Parcels": /ArcGIS/rest/services/Parcels/MapServer
    Kind kind = Kind::Dynamic;
    Look look = Look::Base;
    QString description;
    QList<Layer> layers;
    QList<Layer> tables; // listed apart from the layers; never drawn or identified

    QString typeName() const { return kind == Kind::Image ? "ImageServer" : "MapServer"; }
    QString path() const { return "/ArcGIS/rest/services/" + name + "/" + typeName(); }
    // A layer or a table.
    const Layer *layer(int id) const;
};

// Tiling scheme shared by every tiled service: 256-pixel tiles, origin at the top left corner.
struct Lod
{
    int level;
    double resolution; // feet per pixel
    double scale;
};
constexpr int TileSize = 256;
constexpr double TileDpi = 96;
const QList<Lod> &lods();
QPointF tileOrigin();

const QList<Service> &services();
const Service *service(const QString &name, const QString &typeName);

// Layer ids of the services map.
enum ServicesLayer
{
    Schools = 0,
    Elementary = 1,
    Middle = 2,
    High = 3,
    Fire = 4,
    Trash = 5,
    Zoning = 6,
    DevelopmentPlans = 7,
    ServiceContacts = 8 // a table
};
// Layer ids of the parcel service.
enum ParcelsLayer
{
    ParcelPolygons = 0,
    Centerlines = 1,
    ParcelAnnotation = 2,
    HouseNumbers = 3,
    SubdivisionNames = 4
};
} // namespace MapCatalog
