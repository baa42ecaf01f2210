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

QList<Service> build()
{
    QList<Service> all;
    auto tiled = [&](const QString &name, Look look, const QString &desc) {
        Service s{name, Kind::Tiled, look, desc, {}};
        Layer l;
        l.id = 0;
        l.name = name;
        l.type = QStringLiteral("Raster Layer");
        l.geometryType.clear();
        s.layers << l;
        all << s;
    };
    {
        Service base{
            "BaseMap", Kind::Tiled, Look::Base, "Streets, parcels and labels of the county", {}};
        Layer streets;
        streets.id = 0;
        streets.name = "Streets";
        streets.geometryType = "esriGeometryPolyline";
        streets.displayField = "FULL_STREET_NAME";
        streets.fields = {oid(), text("FULL_STREET_NAME", "Street Name"), shape()};
        Layer parcels;
        parcels.id = 1;
        parcels.name = "Parcels";
        parcels.displayField = "PIN_NUM";
        parcels.fields = {oid(), text("PIN_NUM", "PIN"), shape()};
        base.layers = {streets, parcels};
        all << base;
    }
    tiled("Orthos1999", Look::Aerial1999, "1999 aerial photography");
    tiled("Orthos2005", Look::Aerial2005, "2005 aerial photography");
    tiled("Orthos2010", Look::Aerial2010, "2010 aerial photography");
    all << Service{"Orthos2013",
                   Kind::Image,
                   Look::Aerial2013,
                   "2013 aerial photography (western county)",
                   {}};
    tiled("Hydrography", Look::Hydrography, "Streams and lakes");
    all << Service{"Elevation", Kind::Image, Look::Elevation, "Shaded relief", {}};

    {
        Service parcels{"Parcels", Kind::Dynamic, Look::Parcels, "Parcels of the county", {}};
        Layer p;
        p.id = ParcelPolygons;
        p.name = "Parcels";
        p.displayField = "PIN_NUM";
        p.fields = {oid(),
                    text("PIN_NUM", "PIN"),
                    text("SITE_ADDRESS", "Site Address"),
                    {"ST_NUM", "esriFieldTypeInteger", "Street Number"},
                    text("FULL_STREET_NAME", "Street Name"),
                    {"ACRES", "esriFieldTypeDouble", "Acres"},
                    text("CITY_DECODE", "City"),
                    shape()};
        Layer c;
        c.id = Centerlines;
        c.name = "Street Centerlines";
        c.geometryType = "esriGeometryPolyline";
        c.displayField = "FULL_STREET_NAME";
        c.fields = {oid(),
                    text("FULL_STREET_NAME", "Street Name"),
                    text("DIR_PREFIX", "Prefix"),
                    text("ST_NAME", "Name"),
                    text("ST_TYPE", "Type"),
                    text("DIR_SUFFIX", "Suffix"),
                    shape()};
        parcels.layers = {
            p, c,
            annotation(ParcelAnnotation, "Parcel Annotation", -1, {HouseNumbers, SubdivisionNames}),
            annotation(HouseNumbers, "House Numbers", ParcelAnnotation),
            annotation(SubdivisionNames, "Subdivision Names", ParcelAnnotation)};
        all << parcels;
    }
    {
        Service labels{"Labels", Kind::Dynamic, Look::Labels, "Street and highway names", {}};
        labels.layers = {annotation(0, "Street Labels", -1, {1, 2}),
                         annotation(1, "Local Streets", 0), annotation(2, "Highways", 0)};
        all << labels;
    }
    {
        Service svc{"Services", Kind::Dynamic, Look::Services, "Public services at the parcel", {}};
        Layer group;
        group.id = Schools;
        group.name = "Schools";
        group.type = "Group Layer";
        group.geometryType.clear();
        group.subLayerIds = {Elementary, Middle, High};
        svc.layers << group;
        const QList<QPair<int, QString>> schools = {
            {Elementary, "Elementary Schools"}, {Middle, "Middle Schools"}, {High, "High Schools"}};
        for (const auto &[id, name] : schools) {
            Layer l;
            l.id = id;
            l.name = name;
            l.parentId = Schools;
            l.defaultVisibility = id == Elementary;
            l.displayField = "NAME";
            l.fields = {oid(),
                        text("NAME", "School Name"),
                        text("ADDRESS", "Address"),
                        text("PHONE", "Phone"),
                        text("WEBSITE", "Web Site"),
                        shape()};
            svc.layers << l;
        }
        Layer fire;
        fire.id = Fire;
        fire.name = "Fire Districts";
        fire.displayField = "NAME";
        fire.fields = {oid(), text("NAME", "Fire Department"), text("STATION", "Station"),
                       text("PHONE", "Phone"), shape()};
        Layer trash;
        trash.id = Trash;
        trash.name = "Trash Collection";
        trash.defaultVisibility = false;
        trash.displayField = "DAY";
        trash.fields = {oid(), text("DAY", "Collection Day"), text("ROUTE", "Route"),
                        text("RECYCLING", "Recycling Week"), shape()};
        Layer zoning;
        zoning.id = Zoning;
        zoning.name = "Zoning";
        zoning.displayField = "ZONE_CODE";
        zoning.fields = {oid(), text("ZONE_CODE", "Zoning District"),
                         text("ZONE_DESC", "Zoning Description"), shape()};
        Layer plans;
        plans.id = DevelopmentPlans;
        plans.name = "Development Plans";
        plans.displayField = "PLAN_NAME";
        // CASE and CASE_YEAR keep their names as aliases: the development-plan links read them.
        plans.fields = {oid(),
                        text("CASE", "CASE"),
                        {"CASE_YEAR", "esriFieldTypeSmallInteger", "CASE_YEAR"},
                        text("PLAN_NAME", "Plan Name"),
                        text("STATUS", "Status"),
                        shape()};
        svc.layers << fire << trash << zoning << plans;
        all << svc;
    }
    return all;
}

} // namespace

const Layer *Service::layer(int id) const
{
    for (const Layer &l : layers)
        if (l.id == id)
            return &l;
    return nullptr;
}

const QList<Lod> &lods()
{
    static const QList<Lod> list = [] {
        QList<Lod> l;
        double res = 833.3333333333334;
        for (int level = 0; level <= 12; ++level, res /= 2)
            l << Lod{level, res, res * (1200.0 / 3937.0) * TileDpi / 0.0254}; // US survey feet
        return l;
    }();
    return list;
}

QPointF tileOrigin()
{
    return {County::MapExtent.left(), County::MapExtent.bottom()};
}

const QList<Service> &services()
{
    static const QList<Service> list = build();
    return list;
}

const Service *service(const QString &name, const QString &typeName)
{
    for (const Service &s : services())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 &&
            s.typeName().compare(typeName, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

} // namespace MapCatalog
