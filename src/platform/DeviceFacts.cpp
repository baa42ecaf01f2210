#include "DeviceFacts.h"

QSize DeviceFacts::initialStage() const
{
    const int longSide = qMax(screenPixels.width(), screenPixels.height());
    const int shortSide = qMin(screenPixels.width(), screenPixels.height());
    return startsLandscape ? QSize(longSide, shortSide) : QSize(shortSide, longSide);
}

namespace DeviceTable {

const QList<DeviceFacts> &devices()
{
    // Real devices: resolution, reported dpi, OS name and the runtime's version text. A phone
    // is a device whose longer side is under 5 inches, so the phones here are small ones.
    static const QList<DeviceFacts> table = {
        {"ipad-pro-12.9", {2048, 2732}, 264, "iPad", "IOS 16,1,0,0", true},
        {"ipad-2", {768, 1024}, 132, "iPad", "IOS 9,3,5,0", true},
        {"galaxy-tab-s8", {1600, 2560}, 274, "Android", "AND 13,0,0,0", true},
        {"nexus-7", {800, 1280}, 216, "Android", "AND 5,1,1,0", true},
        {"iphone-8", {750, 1334}, 326, "iPhone", "IOS 16,1,0,0", false},
        {"iphone-se", {640, 1136}, 326, "iPhone", "IOS 15,7,0,0", false},
        {"nexus-5", {1080, 1920}, 445, "Android", "AND 6,0,1,0", false},
        {"galaxy-s3", {720, 1280}, 306, "Android", "AND 4,3,0,0", false},
    };
    return table;
}

const DeviceFacts *find(const QString &name)
{
    for (const DeviceFacts &d : devices()) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}

QString names()
{
    QString out;
    for (const DeviceFacts &d : devices()) {
        out += QStringLiteral("  %1  %2x%3 px, %4 dpi, %5\n")
                   .arg(d.name, -16)
                   .arg(d.screenPixels.width())
                   .arg(d.screenPixels.height())
                   .arg(d.dpi)
                   .arg(d.osName);
    }
    return out;
}

} // namespace DeviceTable
