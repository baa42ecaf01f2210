// The templates are filled with attributes that a server sends: any template and any values
// must fill without a crash or a hang.
//
// Input: the template on the first line, then one attribute per line as NAME=VALUE.
#include "ServicesView.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVariantMap attributes;
    for (qsizetype i = 1; i < lines.size(); ++i)
        attributes.insert(lines[i].section(QLatin1Char('='), 0, 0),
                          lines[i].section(QLatin1Char('='), 1));
    const QString &tpl = lines.first();
    const QString filled = ServicesView::getLabel(tpl, attributes);

    IdentifyResult result;
    result.layerId = 1;
    result.feature.attributes = attributes;
    const ServicesView::ServiceEntry entry{QStringLiteral("1"), tpl, tpl, tpl, tpl};
    const QVariantList rows = ServicesView::buildRows({result}, {entry}, QUrl("http://h"));
    volatile qsizetype count =
        rows.size() + filled.size() + ServicesView::capitalizeWords(tpl).size();
    (void)count;
    return 0;
}
