/*
 * Simulates a GPS receiver by walking a rectangular loop and writing two NMEA sentences for each
 * second. track steps along the loop in feet, has each point converted to longitude and latitude,
 * formats it with angle, and passes each body through sentence for framing. writeTrack stores the
 * result in a file.
 */
#include "Nmea.h"

#include "StatePlane.h"

#include <QFile>
#include <QLineF>
#include <QTimeZone>

#include <cmath>

namespace Nmea {
namespace {

// Degrees and minutes run together, as NMEA wants: -77.0875 with 3 digits gives 07705.2500. The
// sign is dropped, so the caller must add the hemisphere letter.
QByteArray angle(double degrees, int degreeDigits)
{
    const double a = std::abs(degrees);
    const int d = int(a);
    const double minutes = (a - d) * 60.0;
    return QByteArray::number(d).rightJustified(degreeDigits, '0') +
           QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}

} // namespace

QByteArray sentence(const QByteArray &body)
{
    quint8 sum = 0;
    // The checksum is the XOR of the body alone, so `body` must come without '$' or '*'. "AB"
    // gives 0x41 ^ 0x42 = 3, written as 03.
    for (char c : body)
        sum ^= quint8(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray track(const County::Data &county, const QDateTime &start)
{
    QByteArray out;
    if (county.neighbourhoods.isEmpty())
        return out;
    // The loop around the neighbourhood's outer streets.
    const QRectF a = county.neighbourhoods.first().area.adjusted(0, 250, 0, -250);
    const QPolygonF loop({a.topLeft(), a.topRight(), a.bottomRight(), a.bottomLeft(), a.topLeft()});
    constexpr double Speed = 44; // feet per second, 30 mph
    QDateTime t = start.toUTC();
    for (int lap = 0; lap < 2; ++lap) {
        for (int i = 0; i + 1 < loop.size(); ++i) {
            const QLineF leg(loop[i], loop[i + 1]);
            // Whole steps stretch slightly to fill the leg: 1000 ft gives 22 steps of about 45.5
            // ft. A very short leg still gets one.
            const int steps = std::max(1, int(leg.length() / Speed));
            const double course = std::fmod(90.0 - leg.angle() + 360.0 + 180.0, 360.0); // y is up
            // Stops before the leg's end, which is the first point of the next leg and would
            // otherwise appear twice.
            for (int s = 0; s < steps; ++s) {
                const QPointF p = leg.pointAt(double(s) / steps);
                const QPointF ll = StatePlane::toLonLat(p);
                const QByteArray time = t.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1();
                const QByteArray date = t.toString(QStringLiteral("ddMMyy")).toLatin1();
                const QByteArray lat = angle(ll.y(), 2) + (ll.y() >= 0 ? ",N" : ",S");
                const QByteArray lon = angle(ll.x(), 3) + (ll.x() >= 0 ? ",E" : ",W");
                out += sentence("GPRMC," + time + ",A," + lat + ',' + lon + ',' +
                                QByteArray::number(Speed * 0.592484, 'f', 1) + ',' +
                                QByteArray::number(std::fmod(course + 180.0, 360.0), 'f', 1) + ',' +
                                date + ",,,A");
                // Carries the same time and position as the RMC sentence before it, so a reader
                // can join the two into one fix.
                out += sentence("GPGGA," + time + ',' + lat + ',' + lon +
                                ",1,08,0.9,95.0,M,-33.0,M,,");
                t = t.addSecs(1);
            }
        }
    }
    return out;
}

// On failure `error` is written to and must not be null; on success it is left alone. A county
// without neighbourhoods gives an empty file.
bool writeTrack(const County::Data &county, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    const QDateTime start(QDate::currentDate(), QTime(12, 0), QTimeZone::utc());
    f.write(track(county, start));
    return true;
}

} // namespace Nmea
