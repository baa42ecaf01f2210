/*
 * Converts between longitude/latitude and state-plane feet with a two-parallel conic projection on
 * an ellipsoid. Both directions share one set of derived constants, so a change to a parameter
 * affects them alike.
 */
#include "StatePlane.h"

#include <cmath>

namespace {
constexpr double A = 20925646.32545932; // 6378137 m in international feet
constexpr double E = 0.08181919111988833;
constexpr double Deg = M_PI / 180.0;
constexpr double Lambda0 = -79.0 * Deg;
constexpr double Phi1 = 34.33333333333334 * Deg;
constexpr double Phi2 = 36.16666666666666 * Deg;
constexpr double Phi0 = 33.75 * Deg;
constexpr double FalseEasting = 2000000.002616666;
constexpr double FalseNorthing = 0.0;

// Radius of the parallel at `phi` (radians), relative to the equatorial radius.
double m(double phi)
{
    const double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - E * E * s * s);
}

double t(double phi)
{
    const double s = std::sin(phi);
    return std::tan(M_PI / 4.0 - phi / 2.0) / std::pow((1.0 - E * s) / (1.0 + E * s), E / 2.0);
}

// The order matters: `F` needs `n`, and `rho0` needs both. `n` comes from the two standard
// parallels, where the scale is true.
struct Constants
{
    double n, F, rho0;
    Constants()
    {
        const double m1 = m(Phi1), m2 = m(Phi2);
        const double t1 = t(Phi1), t2 = t(Phi2), t0 = t(Phi0);
        n = std::log(m1 / m2) / std::log(t1 / t2);
        F = m1 / (n * std::pow(t1, n));
        rho0 = A * F * std::pow(t0, n);
    }
};

const Constants &constants()
{
    // Built on first use; the language makes this initialization thread-safe.
    static const Constants c;
    return c;
}
} // namespace

// At longitude -79 and latitude 33.75, `theta` is 0 and `rho` equals `rho0`, giving the false
// origin (about 2000000, 0).
QPointF StatePlane::fromLonLat(QPointF lonLat)
{
    const Constants &c = constants();
    const double phi = lonLat.y() * Deg;
    const double lambda = lonLat.x() * Deg;
    const double rho = A * c.F * std::pow(t(phi), c.n);
    const double theta = c.n * (lambda - Lambda0);
    return {FalseEasting + rho * std::sin(theta), FalseNorthing + c.rho0 - rho * std::cos(theta)};
}

QPointF StatePlane::toLonLat(QPointF sp)
{
    const Constants &c = constants();
    const double dx = sp.x() - FalseEasting;
    const double dy = c.rho0 - (sp.y() - FalseNorthing);
    const double rho = std::copysign(std::hypot(dx, dy), c.n);
    // The arguments are swapped from the usual order because the angle is measured from the
    // central meridian, not the x axis.
    const double theta = std::atan2(dx, dy);
    const double tt = std::pow(rho / (A * c.F), 1.0 / c.n);
    // Latitude from t by fixed-point iteration; converges to machine precision in a few steps.
    double phi = M_PI / 2.0 - 2.0 * std::atan(tt);
    // The first guess ignores the ellipsoid's flattening; the bound of 15 ends the loop even if
    // rounding keeps the difference above the threshold.
    for (int i = 0; i < 15; ++i) {
        const double s = std::sin(phi);
        const double next =
            M_PI / 2.0 - 2.0 * std::atan(tt * std::pow((1.0 - E * s) / (1.0 + E * s), E / 2.0));
        if (std::abs(next - phi) < 1e-15) {
            phi = next;
            break;
        }
        phi = next;
    }
    const double lambda = theta / c.n + Lambda0;
    return {lambda / Deg, phi / Deg};
}
