/*
 * Turns the configuration's JSON into layer definitions: one base layer, the image layers and the
 * operational layers. Each entry passes a check of its address, and outside the base layer one of
 * its type, before its fields are copied. Entries that fail are dropped silently and the others
 * keep their order, so a partly wrong configuration still gives a map.
 */
#include "LayerConfig.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

LayerDef common(const QJsonObject &entry, LayerDef::Kind kind)
{
    LayerDef def;
    def.kind = kind;
    def.url = entry.value(QLatin1String("url")).toString();
    def.id = entry.value(QLatin1String("id")).toString();
    def.name = entry.value(QLatin1String("name")).toString();
    def.visible = entry.value(QLatin1String("visible")).toBool(false);
    return def;
}

// The match is exact and case-sensitive; a missing or unknown type gives no kind, and the callers
// skip the entry.
std::optional<LayerDef::Kind> kindOf(const QJsonObject &entry)
{
    const QString type = entry.value(QLatin1String("type")).toString();
    if (type == QLatin1String("tiled"))
        return LayerDef::Kind::Tiled;
    if (type == QLatin1String("image"))
        return LayerDef::Kind::Image;
    if (type == QLatin1String("dynamic"))
        return LayerDef::Kind::Dynamic;
    return std::nullopt;
}

double opacityOf(const QJsonObject &entry)
{
    // A missing or non-numeric opacity counts as 1.0; numbers are clamped, so 1.7 becomes 1 and
    // -0.2 becomes 0.
    const double value = entry.value(QLatin1String("opacity")).toDouble(1.0);
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
}

// No array gives nullopt, which stays distinct from an empty list: that comes from an array with
// no usable id.
std::optional<QList<int>> visibleLayersOf(const QJsonObject &entry)
{
    const QJsonValue value = entry.value(QLatin1String("visibleLayers"));
    if (!value.isArray())
        return std::nullopt;
    // Only whole numbers that can be sub-layer ids: a cut 1.5 or 1e20 would show another one.
    QList<int> ids;
    for (const QJsonValue &id : value.toArray()) {
        const double d = id.toDouble(-1);
        // The range is checked before the cast, since converting a double that does not fit an int
        // is undefined. Of [3, 2.5, -1, "4"] only 3 stays.
        if (id.isDouble() && d >= 0 && d <= std::numeric_limits<int>::max() && std::floor(d) == d)
            ids.append(int(d));
    }
    return ids;
}

// An address the map may fetch: http or https only (a file: address would read a local file).
// An entry without one is built as before; its requests simply fail.
bool buildable(const QJsonObject &entry)
{
    const QString url = entry.value(QLatin1String("url")).toString();
    if (url.isEmpty())
        return true;
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

LayerConfig::LayerConfig(const QJsonObject &config)
{
    // Only the first entry counts, and its type is not read: it is taken as tiled. If it is
    // unusable, the second is not tried.
    const QJsonArray base = config.value(QLatin1String("BaseMapLayers")).toArray();
    if (!base.isEmpty() && base.first().isObject() && buildable(base.first().toObject()))
        m_base = common(base.first().toObject(), LayerDef::Kind::Tiled);

    for (const QJsonValue &value : config.value(QLatin1String("ImageLayers")).toArray()) {
        const QJsonObject entry = value.toObject();
        const auto kind = kindOf(entry);
        // An empty kind equals neither value, so unknown types drop out here together with dynamic
        // ones.
        if ((kind == LayerDef::Kind::Tiled || kind == LayerDef::Kind::Image) && buildable(entry))
            m_image.append(common(entry, *kind));
    }

    for (const QJsonValue &value : config.value(QLatin1String("OperationalLayers")).toArray()) {
        const QJsonObject entry = value.toObject();
        const auto kind = kindOf(entry);
        if (!kind || !buildable(entry))
            continue;
        LayerDef def = common(entry, *kind);
        def.opacity = opacityOf(entry);
        if (*kind == LayerDef::Kind::Dynamic)
            def.visibleLayers = visibleLayersOf(entry);
        m_operational.append(def);
    }
}
