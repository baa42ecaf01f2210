/*
 * Sorts a device into density class 160, 240 or 320, taking an iPad as large once either side
 * exceeds 2000 pixels.
 */
#include "CustomRuntimeDPIProvider.h"

int CustomRuntimeDPIProvider::runtimeDPI(const DeviceFacts &device)
{
    if (device.osName.contains(QLatin1String("iPad"))) {
        const bool large =
            device.screenPixels.width() > 2000 || device.screenPixels.height() > 2000;
        return large ? 320 : 160;
    }
    return defaultClassification(device.dpi);
}

int CustomRuntimeDPIProvider::defaultClassification(qreal dpi)
{
    if (dpi < 200)
        return 160;
    // Exactly 280 gives 320 here, while TalvoMobile::GetRuntimeDPI answers 240 for it.
    if (dpi < 280)
        return 240;
    return 320;
}
