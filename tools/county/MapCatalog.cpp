/*
 * Holds the fixed catalogue of map services with their layers, tables and fields, and the zoom
 * levels and origin of the tile grid. build() assembles the services on the first call of
 * services(), and the list then stays unchanged. service() searches it by name and type, and
 * Service::layer() finds a layer or table within the result. Pointers returned from the catalogue
 * point into that static list, so they stay valid while the program runs and must not be deleted.
 */
#include "MapCatalog.h"

#include "County.h"

namespace MapCatalog {
namespace {

Field oid()
{
    return {"OBJECTID", "esriFieldTypeOID", "OBJECTID"};
}
Field shape()
{
    return {"Shape", "esriFieldTypeGeometry", "Shape"};
}
Field text(const QString &name, const QString &alias)
{
    return {name, "esriFieldTypeString", alias};
}

// The list of sublayers decides the type: without one the layer is itself a sublayer. Parent and
// children name each other separately, so change both sides together.
Layer annotation(int id, const QString &name, int parent, QList<int> subs = {})
{
    Layer l;
    l.id = id;
    l.name = name;
    l.type =
        subs.isEmpty() ? QStringLiteral("Annotation Sublayer") : QStringLiteral("Annotation Layer");
    l.geometryType.clear();
    l.parentId = parent;
    l.subLayerIds = subs;
    return l;
}

// A feature layer: its fields between the object id and the shape.
Layer feature(int id, const QString &name, const QString &displayField, const QList<Field> &fields,
              const QString &geometryType = QStringLiteral("esriGeometryPolygon"))
{
    Layer l;
    l.id = id;
    l.name = name;
    l.geometryType = geometryType;
    l.displayField = displayField;
    // Puts OBJECTID first and Shape last; callers pass just the fields in between.
    l.fields = QList<Field>{oid()} + fields + QList<Field>{shape()};
    return l;
}

// Records the ids of the children only. Each child needs its parentId set as well, as build() does
// for the schools.
Layer group(int id, const QString &name, const QList<int> &subs)
{
    Layer l;
    l.id = id;
    l.name = name;
    l.type = QStringLiteral("Group Layer");
    l.geometryType.clear();
    l.subLayerIds = subs;
    return l;
}

Layer raster(const QString &name)
{
    Layer l;
    l.name = name;
    l.type = QStringLiteral("Raster Layer");
    l.geometryType.clear();
    return l;
}

QList<Service> build()
{
    const QString line = QStringLiteral("esriGeometryPolyline");
    const QList<Field> streetFields = {text("FULL_STREET_NAME", "Street Name"),
                                       text("DIR_PREFIX", "Prefix"), text("ST_NAME", "Name"),
                                       text("ST_TYPE", "Type"), text("DIR_SUFFIX", "Suffix")};
    QList<Service> all;
    // Adds a tiled service with a single raster layer that bears the name of the service.
    auto tiled = [&](const QString &name, Look look, const QString &desc) {
        all << Service{name, Kind::Tiled, look, desc, {raster(name)}};
    };
    all << Service{"BaseMap",
                   Kind::Tiled,
                   Look::Base,
                   "Streets, parcels and labels of the county",
                   {feature(0, "Streets", "FULL_STREET_NAME", streetFields, line),
                    feature(1, "Parcels", "PIN_NUM", {text("PIN_NUM", "PIN")})}};
    tiled("Orthos1999", Look::Aerial1999, "1999 aerial photography");
    tiled("Orthos2005", Look::Aerial2005, "2005 aerial photography");
    tiled("Orthos2010", Look::Aerial2010, "2010 aerial photography");
    // Image services have no layers here, so Service::layer() returns null for any id.
    all << Service{"Orthos2013",
                   Kind::Image,
                   Look::Aerial2013,
                   "2013 aerial photography (western county)",
                   {}};
    tiled("Hydrography", Look::Hydrography, "Streams and lakes");
    all << Service{"Elevation", Kind::Image, Look::Elevation, "Shaded relief", {}};

    // The parent -1 marks an annotation layer at the top level. Parcel Annotation lists its two
    // sublayers, and both point back to it.
    all << Service{
        "Parcels",
        Kind::Dynamic,
        Look::Parcels,
        "Parcels of the county",
        {feature(ParcelPolygons, "Parcels", "PIN_NUM",
                 {text("PIN_NUM", "PIN"),
                  text("SITE_ADDRESS", "Site Address"),
                  {"ST_NUM", "esriFieldTypeInteger", "Street Number"},
                  text("FULL_STREET_NAME", "Street Name"),
                  {"ACRES", "esriFieldTypeDouble", "Acres"},
                  text("CITY_DECODE", "City")}),
         feature(Centerlines, "Street Centerlines", "FULL_STREET_NAME", streetFields, line),
         annotation(ParcelAnnotation, "Parcel Annotation", -1, {HouseNumbers, SubdivisionNames}),
         annotation(HouseNumbers, "House Numbers", ParcelAnnotation),
         annotation(SubdivisionNames, "Subdivision Names", ParcelAnnotation)}};
    all << Service{"Labels",
                   Kind::Dynamic,
                   Look::Labels,
                   "Street and highway names",
                   {annotation(0, "Street Labels", -1, {1, 2}), annotation(1, "Local Streets", 0),
                    annotation(2, "Highways", 0)}};

    // Filled step by step below and copied into the list at the end, so additions must come before
    // that copy.
    Service svc{"Services",
                Kind::Dynamic,
                Look::Services,
                "Public services at the parcel",
                {group(Schools, "Schools", {Elementary, Middle, High})}};
    const QList<QPair<int, QString>> schools = {
        {Elementary, "Elementary Schools"}, {Middle, "Middle Schools"}, {High, "High Schools"}};
    for (const auto &[id, name] : schools) {
        Layer l = feature(id, name, "NAME",
                          {text("NAME", "School Name"), text("ADDRESS", "Address"),
                           text("PHONE", "Phone"), text("WEBSITE", "Web Site")});
        l.parentId = Schools;
        // Of the three school layers, just the elementary one is visible at the start.
        l.defaultVisibility = id == Elementary;
        svc.layers << l;
    }
    svc.layers << feature(
        Fire, "Fire Districts", "NAME",
        {text("NAME", "Fire Department"), text("STATION", "Station"), text("PHONE", "Phone")});
    // Held in a variable because its visibility has to change before the layer is copied into the
    // service.
    Layer trash = feature(Trash, "Trash Collection", "DAY",
                          {text("DAY", "Collection Day"), text("ROUTE", "Route"),
                           text("RECYCLING", "Recycling Week")});
    trash.defaultVisibility = false;
    svc.layers << trash;
    svc.layers << feature(
        Zoning, "Zoning", "ZONE_CODE",
        {text("ZONE_CODE", "Zoning District"), text("ZONE_DESC", "Zoning Description")});
    // CASE and CASE_YEAR keep their names as aliases: the development-plan links read them.
    svc.layers << feature(DevelopmentPlans, "Development Plans", "PLAN_NAME",
                          {text("CASE", "CASE"),
                           {"CASE_YEAR", "esriFieldTypeSmallInteger", "CASE_YEAR"},
                           text("PLAN_NAME", "Plan Name"),
                           text("STATUS", "Status")});
    // Built by hand because feature() would add a Shape field, and a table has no geometry. It
    // goes into `tables`, not `layers`, but shares their id space.
    Layer contacts;
    contacts.id = ServiceContacts;
    contacts.name = QStringLiteral("Service Contacts");
    contacts.type = QStringLiteral("Table");
    contacts.geometryType.clear();
    contacts.displayField = QStringLiteral("DEPARTMENT");
    contacts.fields = {oid(), text("DEPARTMENT", "Department"), text("PHONE", "Phone")};
    svc.tables << contacts;
    all << svc;
    return all;
}

} // namespace

// Layers are searched before tables and the first match wins, so an id must be unique across both
// lists. An unknown id gives null.
const Layer *Service::layer(int id) const
{
    // Loops over pointers to the two lists. Copies of them would be gone on return and leave the
    // result dangling.
    for (const QList<Layer> *list : {&layers, &tables})
        for (const Layer &l : *list)
            if (l.id == id)
                return &l;
    return nullptr;
}

// Thirteen levels, each with half the map units per pixel of the one before: about 833.33 at level
// 0, 416.67 at level 1 and 0.2035 at level 12.
const QList<Lod> &lods()
{
    static const QList<Lod> list = [] {
        QList<Lod> l;
        double res = 833.3333333333334;
        // The scale converts feet to metres by 1200/3937, divides by 0.0254 metres per inch and
        // multiplies by the dots per inch. At level 0, 833.33 feet are about 254 metres or 10,000
        // inches, so the scale is about 10,000 times TileDpi.
        for (int level = 0; level <= 12; ++level, res /= 2)
            l << Lod{level, res, res * (1200.0 / 3937.0) * TileDpi / 0.0254}; // US survey feet
        return l;
    }();
    return list;
}

// With y growing northwards, bottom() is the larger y of the rectangle, so this is the
// north-western corner of the map.
QPointF tileOrigin()
{
    return {County::MapExtent.left(), County::MapExtent.bottom()};
}

// A local static is initialised once, even when several threads make the first call together.
const QList<Service> &services()
{
    static const QList<Service> list = build();
    return list;
}

// Name and type must both match, without regard to letter case. A known name asked for under
// another type gives null, so check the result.
const Service *service(const QString &name, const QString &typeName)
{
    for (const Service &s : services())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 &&
            s.typeName().compare(typeName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace MapCatalog
