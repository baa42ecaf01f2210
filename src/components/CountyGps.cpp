/*
 * Projects a longitude and latitude onto the county's plane with the ellipsoidal Lambert formulas,
 * and tests the result against a fixed box. The cone's constants are derived once from the
 * header's values; each point then needs only its distance from the apex and its angle.
 */
#include "CountyGps.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double degToRad = std::numbers::pi / 180.0;

double m(double phi)
{
    const double es = CountyGps::eccentricity * std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - es * es);
}

double t(double phi)
{
    const double e = CountyGps::eccentricity;
    const double es = e * std::sin(phi);
    return std::tan(std::numbers::pi / 4.0 - phi / 2.0) /
           std::pow((1.0 - es) / (1.0 + es), e / 2.0);
}

// Everything that does not depend on the input point, worked out once.
struct Cone
{
    double n;
    double aF;
    double rho0;
};

Cone makeCone()
{
    const double phi1 = CountyGps::standardParallel1 * degToRad;
    const double phi2 = CountyGps::standardParallel2 * degToRad;
    const double phi0 = CountyGps::latitudeOfOrigin * degToRad;
    const double m1 = m(phi1);
    const double m2 = m(phi2);
    const double t1 = t(phi1);
    const double t2 = t(phi2);
    // The two parallels must differ: equal ones would make both logarithms 0 and n not a number.
    const double n = std::log(m1 / m2) / std::log(t1 / t2);
    const double F = m1 / (n * std::pow(t1, n));
    const double aF = CountyGps::semiMajorAxisFeet * F;
    return {n, aF, aF * std::pow(t(phi0), n)};
}

} // namespace

QPointF CountyGps::ddToSp(QPointF lonLat)
{
    // Built on the first call and then shared; C++ makes this initialisation thread-safe.
    static const Cone cone = makeCone();
    const double phi = lonLat.y() * degToRad;
    const double lambda = lonLat.x() * degToRad;
    const double rho = cone.aF * std::pow(t(phi), cone.n);
    // On the central meridian theta is 0, so (-79, 33.75) gives rho = rho0 and lands on the false
    // easting and northing.
    const double theta = cone.n * (lambda - centralMeridian * degToRad);
    return {falseEasting + rho * std::sin(theta),
            falseNorthing + cone.rho0 - rho * std::cos(theta)};
}

bool CountyGps::insideCounty(QPointF sp)
{
    return sp.x() > boxXMin && sp.x() < boxXMax && sp.y() > boxYMin && sp.y() < boxYMax;
}
