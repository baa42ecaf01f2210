#pragma once

#include "County.h"

#include <QByteArray>
#include <QDateTime>

// A GPS track for the desktop GPS: NMEA sentences of a car driving along the county's streets.
namespace Nmea {
// Two laps around the streets of the first neighbourhood, one fix a second from `start`.
QByteArray track(const County::Data &county, const QDateTime &start);
bool writeTrack(const County::Data &county, const QString &path, QString *error);
QByteArray sentence(const QByteArray &body); // adds '$', the checksum and CR LF
} // namespace Nmea
