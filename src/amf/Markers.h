#pragma once

#include <QtGlobal>

namespace amf {

// The type markers on the wire, one byte before each value; the decoder and the encoder
// share them so that neither spells a byte the other reads differently.
enum class Amf0Marker : quint8
{
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0A,
    Date = 0x0B,
    LongString = 0x0C,
    XmlDocument = 0x0F,
    TypedObject = 0x10,
    AvmPlus = 0x11, // an AMF 3 value follows
};

enum class Amf3Marker : quint8
{
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDocument = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
    VectorInt = 0x0D,
    VectorUInt = 0x0E,
    VectorDouble = 0x0F,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

// Low bit of the U29 that opens an AMF 3 string or complex value: set for an inline value,
// clear for a reference into the table read so far.
constexpr quint32 InlineFlag = 0x1;

// The next bits of an inline object's U29: inline traits, externalizable, dynamic; the
// sealed member count follows above them.
namespace traitsFlag {
constexpr quint32 InlineTraits = 0x2;
constexpr quint32 Externalizable = 0x4;
constexpr quint32 Dynamic = 0x8;
constexpr int CountShift = 4;
} // namespace traitsFlag

// The empty string ends the name lists of dynamic objects and associative arrays.
constexpr quint8 EmptyString3 = 0x01;

} // namespace amf
