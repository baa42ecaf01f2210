// The real location source on the desktop: a recorded NMEA track played back.
#include "Platform.h"

#include <QTemporaryFile>
#include <QtTest>

namespace {
// Frames a body as an NMEA sentence. The checksum is the XOR of the characters between "$" and
// "*", written as two upper-case hex digits. For a body "AB" that is 0x41 ^ 0x42 = 0x03, giving
// "$AB*03".
QByteArray sentence(const QByteArray &body)
{
    char sum = 0;
    for (char c : body)
        sum ^= c;
    return "$" + body + "*" + QByteArray::number(uchar(sum), 16).rightJustified(2, '0').toUpper() +
           "\r\n";
}
} // namespace

class tst_Geolocation : public QObject
{
    Q_OBJECT
private slots:
    void playsARecordedTrack();
    void noTrackNoDeviceGps();
};

void tst_Geolocation::playsARecordedTrack()
{
    QTemporaryFile track;
    QVERIFY(track.open());
    // 35°46.000' N, 78°38.000' W, one fix a second.
    for (int s = 0; s < 3; ++s) {
        // The second is appended as a single digit, giving 120000, 120001 and 120002, so the loop
        // must stay below ten fixes.
        track.write(sentence(QByteArray("GPRMC,12000") + QByteArray::number(s) +
                             ".00,A,3546.000,N,07838.000,W,0.0,0.0,150623,,,A"));
    }
    // Closing writes out what is buffered before the platform reads the file. The file itself
    // stays until track is destroyed.
    track.close();
    QtPlatformOptions options;
    options.nmeaFile = track.fileName();
    auto platform = createQtPlatform(Settings::defaults(), *DeviceTable::find("nexus-5"), options);
    QVERIFY(platform->geolocation->isSupported());
    GeolocationSource *source = platform->geolocation->createSource(platform.get());
    QVERIFY(source);
    QSignalSpy spy(source, &GeolocationSource::updated);
    source->start(1000);
    QVERIFY(spy.wait(5000));
    const auto fix = spy.first().first().value<GeoFix>();
    // NMEA gives degrees and minutes together, so 3546.000 is 35 + 46 / 60, about 35.766667
    // degrees.
    QVERIFY(qAbs(fix.latitude - (35 + 46.0 / 60)) < 1e-6);
    // West is negative: the fix is about -78.633333, and adding the positive value must give
    // nearly 0.
    QVERIFY(qAbs(fix.longitude + (78 + 38.0 / 60)) < 1e-6);
    source->stop();
}

// Geolocation is unsupported in two cases: a device without it and no track, or a track file that
// does not exist, even on a device that has it. In the first case createSource() is also shown to
// give null.
void tst_Geolocation::noTrackNoDeviceGps()
{
    DeviceFacts device = *DeviceTable::find("nexus-5");
    device.hasGeolocation = false;
    auto platform = createQtPlatform(Settings::defaults(), device);
    QVERIFY(!platform->geolocation->isSupported());
    QCOMPARE(platform->geolocation->createSource(platform.get()), nullptr);
    QtPlatformOptions options;
    options.nmeaFile = "/nonexistent/track.nmea";
    auto missing = createQtPlatform(Settings::defaults(), *DeviceTable::find("nexus-5"), options);
    QVERIFY(!missing->geolocation->isSupported());
}

QTEST_MAIN(tst_Geolocation)
#include "tst_geolocation.moc"
