/*
 * Turns the body of a layer query reply into a FeatureSet, whether it came as JSON text or as AMF
 * 3. The AMF value is first rewritten as the JSON object it mirrors, so both forms end in
 * FeatureSet::fromReply() and share its check for a features list. Failures come back as a
 * TaskError; out is written once a feature set has been read.
 */
#include "AmfFeatureSet.h"

#include "MapRequests.h"

#include <Decoder.h>

#include <QDateTime>
#include <QJsonDocument>

namespace AmfFeatureSet {
namespace {

// Dates become epoch milliseconds, as in the JSON reply.
QVariant jsonReady(const QVariant &value)
{
    // Maps and lists are rebuilt through recursion, so a date nested at any depth, such as one in
    // a feature's attributes, is converted too.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return double(value.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = jsonReady(*it);
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &item : list)
            item = jsonReady(item);
        return list;
    }
    default:
        return value;
    }
}

} // namespace

QString noFeatures()
{
    return QStringLiteral("The reply holds no features");
}

static std::optional<TaskError> take(std::optional<FeatureSet> set, FeatureSet *out)
{
    if (!set)
        return TaskError{0, noFeatures(), {}};
    *out = std::move(*set);
    return std::nullopt;
}

std::optional<TaskError> read(const QByteArray &body, FeatureSet *out)
{
    // Trimming serves this test alone. The decoder gets the body untouched, because an AMF 3
    // object starts with byte 0x0A, which trimming would drop as a line feed.
    if (body.trimmed().startsWith('{')) {
        QJsonObject json;
        if (auto error = MapRequests::readJson(body, &json))
            return error;
        return take(FeatureSet::fromReply(json), out);
    }
    const auto decoded = amf::Decoder::decodeAmf3(body);
    if (!decoded.ok())
        return TaskError{
            0, QStringLiteral("The AMF reply could not be read: ") + decoded.error, {}};
    if (!decoded.value.isObject())
        return TaskError{0, QStringLiteral("The AMF reply is not an object"), {}};
    const QJsonObject json =
        QJsonObject::fromVariantMap(jsonReady(decoded.value.toVariant()).toMap());
    // Written back to JSON text so that readJson words the error just as it does for a JSON reply.
    if (json.contains(QStringLiteral("error"))) {
        QJsonObject ignored;
        return MapRequests::readJson(QJsonDocument(json).toJson(QJsonDocument::Compact), &ignored);
    }
    return take(FeatureSet::fromReply(json), out);
}

} // namespace AmfFeatureSet
