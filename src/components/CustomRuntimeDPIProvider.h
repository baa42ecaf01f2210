#pragma once

#include "DeviceFacts.h"

// The density class by which the app's layout is scaled: iPads by their screen size, every
// other device by the toolkit's default classification of its dots per inch.
class CustomRuntimeDPIProvider
{
public:
    static int runtimeDPI(const DeviceFacts &device);
    static int defaultClassification(qreal dpi);
};
