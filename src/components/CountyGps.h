#pragma once

#include <QPointF>

// Longitude/latitude to the county's state-plane feet (spatial reference 2264), and the box
// that decides whether a GPS fix lies inside the county. The map screen and the search form's
// locate button both use these, so the two always agree on what "inside the county" means.
class CountyGps
{
public:
    static constexpr int wkid = 2264;

    // The projection constants (Lambert conformal conic, two standard parallels).
    static constexpr double semiMajorAxisFeet =
        20925646.32545932; // 6378137 m in international feet
    static constexpr double eccentricity = 0.08181919111988833;
    static constexpr double centralMeridian = -79.0;
    static constexpr double standardParallel1 = 34.33333333333334;
    static constexpr double standardParallel2 = 36.16666666666666;
    static constexpr double latitudeOfOrigin = 33.75;
    static constexpr double falseEasting = 2000000.002616666; // 609601.22 m in US survey feet
    static constexpr double falseNorthing = 0.0;

    // GPS acceptance box in state-plane feet; the bounds are strict.
    static constexpr double boxXMin = 2001465;
    static constexpr double boxXMax = 2221323;
    static constexpr double boxYMin = 644118;
    static constexpr double boxYMax = 846796;

    // x of the argument is a longitude, y a latitude, both in degrees; returns easting (x) and
    // northing (y) in feet.
    static QPointF ddToSp(QPointF lonLat);

    static bool insideCounty(QPointF sp);
};
