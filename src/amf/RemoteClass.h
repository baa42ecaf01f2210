#pragma once

#include <QString>

namespace amf {

class Value;

// A typed record that the decoder fills straight from an AMF object whose class alias is
// registered (see ClassRegistry). Members arrive by name, in the order the server wrote them.
class RemoteClass
{
public:
    // memberSlot's answers that are no slot of the record.
    static constexpr int NoSlot = -1; // the member is read and dropped
    static constexpr int ByName = -2; // the member goes to readMember

    virtual ~RemoteClass() = default;
    virtual void readMember(const QString &name, const Value &value) = 0;

    // The decoder asks once per traits where each sealed member goes, then hands each object's
    // values to readSlot, so that names are not matched again for every object.
    virtual int memberSlot(const QString &name) const
    {
        Q_UNUSED(name);
        return ByName;
    }
    virtual void readSlot(int slot, Value &&value)
    {
        Q_UNUSED(slot);
        Q_UNUSED(value);
    }
    // A text member, the common case, without wrapping it in a Value; the same as readSlot.
    virtual void readText(int slot, QString &&text);
};

} // namespace amf
