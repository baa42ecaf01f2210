#pragma once

#include "Packet.h"
#include "Value.h"

#include <QByteArrayView>
#include <QString>

namespace amf {

// Outcome of a decode: the value, or an error that names what was wrong and where.
template <class T> struct Result
{
    T value{};
    QString error;         // empty on success; ends with "at offset N"
    qsizetype offset = -1; // byte offset of the fault
    bool ok() const { return error.isEmpty(); }
};

// Decoder of AMF 0 and AMF 3 input from an untrusted peer. Every length, count and reference
// is checked against what remains and what was read, and nesting and the number of values
// are bounded: malformed input gives an error, never a crash or an allocation beyond the
// input's size. An AMF 3 typed object whose class alias is registered in ClassRegistry is
// decoded straight into its record (Object::instance), its node keeping no members: nodes
// come from the alias's NodePool (records of one reply several to an allocation) and the
// texts of records' fields share allocations, many records' to one. AMF 0 typed objects keep
// their members beside the record. Known externalizables:
// flex.messaging.io.ArrayCollection (content as member "source"), flex.messaging.io.ObjectProxy
// ("object") and the small message forms DSK, DSA, DSC (members named as those of the full
// messages).
class Decoder
{
public:
    struct Options
    {
        int maxDepth = 256;            // nesting of complex values
        qsizetype maxValues = 1 << 24; // values in one input
        bool createRecords = true;     // fill registered typed records
    };

    static Result<Value> decodeAmf3(QByteArrayView data, const Options &options);
    static Result<Value> decodeAmf3(QByteArrayView data) { return decodeAmf3(data, Options()); }
    static Result<Value> decodeAmf0(QByteArrayView data, const Options &options);
    static Result<Value> decodeAmf0(QByteArrayView data) { return decodeAmf0(data, Options()); }
    static Result<Packet> decodePacket(QByteArrayView data, const Options &options);
    static Result<Packet> decodePacket(QByteArrayView data)
    {
        return decodePacket(data, Options());
    }

    // Text as the broker writes it: UTF-8 in which characters beyond the Basic Multilingual
    // Plane may come as two 3-byte surrogates (CESU-8). Bad bytes become U+FFFD.
    static QString decodeText(const char *data, qsizetype size);

private:
    class Reader;
};

} // namespace amf
