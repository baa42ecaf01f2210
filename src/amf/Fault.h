#pragma once

#include "Value.h"

#include <QMetaType>
#include <QString>

namespace amf {

// A failed call: an error message of the service (faultCode, faultString, faultDetail as it
// sent them) or a failure of the transport or of the reply (faultCode "Channel.Call.Failed",
// faultString a plain description).
struct Fault
{
    QString faultCode;
    QString faultString;
    QString faultDetail;
    Value rootCause;
    Value message; // the error message itself, when the service sent one
};

} // namespace amf

Q_DECLARE_METATYPE(amf::Fault)
