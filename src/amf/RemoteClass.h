#pragma once

#include <QString>

namespace amf {

class Value;

// A typed record that the decoder fills straight from an AMF object whose class alias is
// registered (see ClassRegistry). Members arrive by name, in the order the server wrote them.
class RemoteClass
{
public:
    virtual ~RemoteClass() = default;
    virtual void readMember(const QString &name, const Value &value) = 0;
};

} // namespace amf
