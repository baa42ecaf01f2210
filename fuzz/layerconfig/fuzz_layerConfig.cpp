// The layer configuration comes from a server: any bytes must decode or be refused cleanly.
#include "LayerConfig.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(
        reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (doc.isObject()) {
        const LayerConfig config(doc.object());
        volatile qsizetype count = config.imageLayers().size() + config.operationalLayers().size();
        (void)count;
    }
    return 0;
}
