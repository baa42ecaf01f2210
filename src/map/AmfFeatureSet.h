#pragma once

#include "FeatureSet.h"
#include "TaskError.h"

#include <QByteArray>

#include <optional>

// The map server's f=amf reply to a layer query. Its form is not public; ours (and that of the
// local county services) is one AMF 3 anonymous object shaped as the JSON FeatureSet, dates as
// AMF dates. Only this file knows that form.
namespace AmfFeatureSet {

// Reads the body; a JSON body (servers answer errors in JSON even for f=amf) is read as JSON.
std::optional<TaskError> read(const QByteArray &body, FeatureSet *out);
// The failure of a reply without a features list.
QString noFeatures();

} // namespace AmfFeatureSet
