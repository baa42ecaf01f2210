/*
 * Turns a Value tree into AMF 0 or AMF 3 bytes, and a Packet into a byte stream whose header and
 * body values are each encoded as AMF 0. The static entry points build a short-lived Encoder, let
 * its write methods append to m_out and hand the bytes over with take(). writeAmf0 passes what it
 * does not write itself to writeAmf3 behind an AvmPlus marker, and from there the recursion stays
 * in AMF 3. Strings, complex nodes and class traits are numbered in the order they are written
 * inline, because a reader rebuilds the same numbering as it reads. An entry therefore has to join
 * its table exactly when its inline form goes out, or later references point at the wrong item.
 */
#include "Encoder.h"

#include "Markers.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace amf {

namespace {

// A 29-bit two's complement integer covers -268435456 to 268435455; writeAmf3 sends integers
// outside this range as doubles.
constexpr qint32 IntegerMin = -(1 << 28);
constexpr qint32 IntegerMax = (1 << 28) - 1;
constexpr quint32 U29Max = (1u << 29) - 1;

// Order matters as well as the names: an object that reuses traits writes only its values, and the
// reader assigns them by position.
bool sameTraits(const QList<QString> &names, const Object &o)
{
    if (names.size() != o.members.size())
        return false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] != o.members[i].name)
            return false;
    }
    return true;
}

} // namespace

// Empties the output but leaves the reference tables as they are, so anything written afterwards
// can still refer to items in the bytes already taken, unless resetTables() is called.
QByteArray Encoder::take()
{
    QByteArray out = std::move(m_out);
    m_out.clear();
    return out;
}

// The tables belong together: m_traitsCount supplies the indexes stored in m_traits, so clearing
// one without the other would break the numbering.
void Encoder::resetTables()
{
    m_strings.clear();
    m_objects.clear();
    m_traits.clear();
    m_traitsCount = 0;
    m_objects0.clear();
}

void Encoder::u16(quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    m_out.append(b, 2);
}

void Encoder::u32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    m_out.append(b, 4);
}

// The bits are copied to an integer first, so that the byte order can be swapped without
// reinterpreting the double.
void Encoder::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToBigEndian(bits, b);
    m_out.append(b, 8);
}

// Variable-length integer, high bits first: seven bits a byte with the top bit meaning that more
// follows, except that a fourth byte carries eight, giving 7+7+7+8 = 29. For example 300 (0x12C)
// becomes 82 2C. The mask drops the upper sign bits of a negative integer, so -1 becomes
// 0x1FFFFFFF and goes out as FF FF FF FF.
void Encoder::u29(quint32 v)
{
    v &= U29Max;
    if (v < 0x80) {
        u8(quint8(v));
    } else if (v < 0x4000) {
        u8(quint8((v >> 7) | 0x80));
        u8(quint8(v & 0x7F));
    } else if (v < 0x200000) {
        u8(quint8((v >> 14) | 0x80));
        u8(quint8(((v >> 7) & 0x7F) | 0x80));
        u8(quint8(v & 0x7F));
    } else {
        u8(quint8((v >> 22) | 0x80));
        u8(quint8(((v >> 15) & 0x7F) | 0x80));
        u8(quint8(((v >> 8) & 0x7F) | 0x80));
        u8(quint8(v & 0xFF));
    }
}

// A surrogate pair is one character of 4 bytes: the broker reads requests with a strict
// UTF-8 decoder, which turns each 3-byte surrogate into U+FFFD. A lone surrogate has no
// other form than its own 3 bytes.
namespace {
// False for a high surrogate at the end of the text or before anything but a low one; the callers
// then treat it as a lone 3-byte unit.
bool pairAt(const QString &text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}
} // namespace

// Has to agree with appendText byte for byte, since string3 writes this length before the text
// itself is converted.
qsizetype Encoder::textLength(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (pairAt(text, i)) {
            n += 4;
            ++i;
        } else {
            n += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    return n;
}

void Encoder::appendText(QByteArray &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (pairAt(text, i)) {
            // U+1F600, for example, gives F0 9F 98 80. The extra step of the index below skips the
            // low surrogate, which is already part of these four bytes.
            const char32_t c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
            ++i;
        } else if (u < 0x80) {
            out.append(char(u));
        } else if (u < 0x800) {
            out.append(char(0xC0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3F)));
        } else {
            out.append(char(0xE0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3F)));
            out.append(char(0x80 | (u & 0x3F)));
        }
    }
}

QByteArray Encoder::encodeText(const QString &text)
{
    QByteArray out;
    out.reserve(textLength(text));
    appendText(out, text);
    return out;
}

// The empty string has its own one-byte form and takes no table index. Another string goes out in
// full the first time and as its index afterwards. The low bit tells the two apart: "ab" starts
// with (2 << 1) | 1 = 5, while a reference to index 2 is the single byte 4.
void Encoder::string3(const QString &s)
{
    if (s.isEmpty()) {
        u8(EmptyString3);
        return;
    }
    const auto it = m_strings.constFind(s);
    if (it != m_strings.cend()) {
        u29(quint32(it.value()) << 1);
        return;
    }
    const int index = int(m_strings.size());
    m_strings.insert(s, index);
    u29((quint32(textLength(s)) << 1) | InlineFlag);
    appendText(m_out, s);
}

void Encoder::utf8WithLength16(const QString &s)
{
    const QByteArray bytes = encodeText(s);
    // Too long for its 16-bit length: cut before the character that crosses the limit.
    qsizetype n = std::min<qsizetype>(bytes.size(), 0xFFFF);
    // A byte of the form 10xxxxxx at the cut means that a character is split there, so the cut
    // moves back to its lead byte. A 3-byte character starting at offset 65534 moves n from 65535
    // to 65534. The test n < bytes.size() keeps text that fits from being read past its end.
    while (n < bytes.size() && n > 0 && (uchar(bytes[n]) & 0xC0) == 0x80)
        --n;
    u16(quint16(n));
    m_out.append(bytes.constData(), n);
}

// Returns true if the node was already written and a reference now stands for it; otherwise the
// caller must write the content. Nodes are matched by address, so two equal but separate nodes
// both go out in full. The node is registered before its children are written, so one that
// contains itself ends in a reference instead of endless recursion.
bool Encoder::writeReference(const Complex *node)
{
    const auto it = m_objects.constFind(node);
    if (it != m_objects.cend()) {
        u29(quint32(it.value()) << 1);
        return true;
    }
    m_objects.insert(node, int(m_objects.size()));
    return false;
}

// Writes one marker and then the content. For complex types the marker comes before the reference
// check, because a reference also needs its type marker.
void Encoder::writeAmf3(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
        marker(Amf3Marker::Undefined);
        return;
    case Type::Null:
        marker(Amf3Marker::Null);
        return;
    case Type::Boolean:
        marker(value.toBool() ? Amf3Marker::True : Amf3Marker::False);
        return;
    case Type::Integer: {
        const qint32 i = value.toInt();
        if (i >= IntegerMin && i <= IntegerMax) {
            marker(Amf3Marker::Integer);
            u29(quint32(i));
        } else {
            marker(Amf3Marker::Double);
            f64(i);
        }
        return;
    }
    case Type::Double:
        marker(Amf3Marker::Double);
        f64(value.toDouble());
        return;
    case Type::String:
        marker(Amf3Marker::String);
        string3(value.toString());
        return;
    default:
        break;
    }

    const std::shared_ptr<Complex> node = value.node();
    if (!node) { // a back-reference whose owner is gone
        marker(Amf3Marker::Null);
        return;
    }
    switch (value.type()) {
    case Type::XmlDocument:
    case Type::Xml: {
        marker(value.type() == Type::Xml ? Amf3Marker::Xml : Amf3Marker::XmlDocument);
        if (writeReference(node.get()))
            return;
        const QByteArray bytes = encodeText(value.toString());
        u29((quint32(bytes.size()) << 1) | InlineFlag);
        m_out.append(bytes);
        return;
    }
    case Type::Date:
        marker(Amf3Marker::Date);
        if (writeReference(node.get()))
            return;
        u29(InlineFlag);
        f64(value.dateMs());
        return;
    case Type::ByteArray: {
        marker(Amf3Marker::ByteArray);
        if (writeReference(node.get()))
            return;
        const QByteArray bytes = value.toByteArray();
        u29((quint32(bytes.size()) << 1) | InlineFlag);
        m_out.append(bytes);
        return;
    }
    case Type::Array: {
        marker(Amf3Marker::Array);
        if (writeReference(node.get()))
            return;
        const Array &a = *static_cast<const Array *>(node.get());
        // The count covers the dense part only. The named pairs come between it and the dense
        // values, closed by an empty name.
        u29((quint32(a.dense.size()) << 1) | InlineFlag);
        for (const auto &m : a.associative) {
            if (m.name.isEmpty())
                continue; // the empty name ends the list
            string3(m.name);
            writeAmf3(m.value);
        }
        u8(EmptyString3);
        for (const auto &v : a.dense)
            writeAmf3(v);
        return;
    }
    case Type::Object:
        marker(Amf3Marker::Object);
        if (writeReference(node.get()))
            return;
        writeObject(*static_cast<const Object *>(node.get()));
        return;
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject: {
        const Vector &v = *static_cast<const Vector *>(node.get());
        marker(value.type() == Type::VectorInt      ? Amf3Marker::VectorInt
               : value.type() == Type::VectorUInt   ? Amf3Marker::VectorUInt
               : value.type() == Type::VectorDouble ? Amf3Marker::VectorDouble
                                                    : Amf3Marker::VectorObject);
        if (writeReference(node.get()))
            return;
        // After the count come the fixed flag and, for object vectors alone, the element type
        // name. The numeric kinds then hold bare 4- or 8-byte items without markers, while object
        // items are full values.
        u29((quint32(v.items.size()) << 1) | InlineFlag);
        u8(v.fixed ? 1 : 0);
        if (value.type() == Type::VectorObject)
            string3(v.typeName);
        for (const auto &item : v.items) {
            switch (value.type()) {
            case Type::VectorInt:
                u32(quint32(item.toInt()));
                break;
            case Type::VectorUInt:
                // A double holds every unsigned 32-bit number exactly, and qint64 has room for
                // those above the signed 32-bit range: 4294967295 arrives as FF FF FF FF.
                u32(quint32(qint64(item.toDouble())));
                break;
            case Type::VectorDouble:
                f64(item.toDouble());
                break;
            default:
                writeAmf3(item);
                break;
            }
        }
        return;
    }
    case Type::Dictionary: {
        marker(Amf3Marker::Dictionary);
        if (writeReference(node.get()))
            return;
        const Dictionary &d = *static_cast<const Dictionary *>(node.get());
        u29((quint32(d.entries.size()) << 1) | InlineFlag);
        u8(d.weakKeys ? 1 : 0);
        for (const auto &[key, v] : d.entries) {
            writeAmf3(key);
            writeAmf3(v);
        }
        return;
    }
    default:
        // Still writes one value, so that the counts and positions around it stay correct.
        marker(Amf3Marker::Null);
        return;
    }
}

// Writes the class description, or a reference to an equal one, and then the values. Member names
// travel once per distinct traits, so further objects of the same shape cost only a short index
// and their values.
void Encoder::writeObject(const Object &o)
{
    int known = -1;
    QList<Traits> &sameClass = m_traits[o.className];
    for (const Traits &t : std::as_const(sameClass)) {
        // Externalizable objects are compared without their member names, since their traits list
        // none and writeExternal sets the layout.
        if (t.dynamic == o.dynamic && t.externalizable == o.externalizable &&
            (o.externalizable || sameTraits(t.members, o))) {
            known = t.index;
            break;
        }
    }
    if (known >= 0) {
        // The two low bits say that the object is inline and its traits are a reference: index 3
        // gives (3 << 2) | 1 = 13.
        u29((quint32(known) << 2) | InlineFlag);
    } else {
        // The index runs across all classes in the order their traits are first written, not per
        // class name. It is taken before any member value is written, so traits of nested objects
        // get later numbers.
        Traits t{o.dynamic, o.externalizable, {}, m_traitsCount++};
        if (!o.externalizable) {
            t.members.reserve(o.members.size());
            for (const auto &m : o.members)
                t.members.append(m.name);
        }
        sameClass.append(std::move(t));
        const quint32 count = o.externalizable ? 0 : quint32(o.members.size());
        u29((count << traitsFlag::CountShift) | (o.dynamic ? traitsFlag::Dynamic : 0) |
            (o.externalizable ? traitsFlag::Externalizable : 0) | traitsFlag::InlineTraits |
            InlineFlag);
        string3(o.className);
        if (!o.externalizable) {
            for (const auto &m : o.members)
                string3(m.name);
        }
    }
    if (o.externalizable) {
        writeExternal(o);
        return;
    }
    // Values without names, in the order of the traits. Only the dynamic members that follow carry
    // a name each, and an empty name closes them.
    for (const auto &m : o.members)
        writeAmf3(m.value);
    if (o.dynamic) {
        for (const auto &m : o.dynamicMembers) {
            if (m.name.isEmpty())
                continue;
            string3(m.name);
            writeAmf3(m.value);
        }
        u8(EmptyString3);
    }
}

// The small message forms are written as consecutive levels whose order and name lists form the
// wire layout: a name's place decides its flag bit, so moving or inserting one changes what a
// reader sees.
void Encoder::writeExternal(const Object &o)
{
    if (o.className == QLatin1String("DSK")) {
        writeLevel(o, {{"body", "clientId", "destination", "headers", "messageId", "timestamp",
                        "timeToLive"},
                       {"clientIdBytes", "messageIdBytes"}});
        writeLevel(o, {{"correlationId", "correlationIdBytes"}});
        // A level without names still takes up one zero flag byte.
        writeLevel(o, {});
    } else if (o.className == QLatin1String("DSA") || o.className == QLatin1String("DSC")) {
        writeLevel(o, {{"body", "clientId", "destination", "headers", "messageId", "timestamp",
                        "timeToLive"},
                       {"clientIdBytes", "messageIdBytes"}});
        writeLevel(o, {{"correlationId", "correlationIdBytes"}});
        if (o.className == QLatin1String("DSC"))
            writeLevel(o, {{"operation"}});
    } else {
        // ArrayCollection, ObjectProxy and the like: their one content value.
        writeAmf3(o.members.isEmpty() ? Value::null() : o.members.first().value);
    }
}

// Writes one level: flag bytes telling which members are present, then their values in the same
// order. With just body and destination set, bits 0 and 2 make the first byte 5, the empty second
// byte is dropped, and the two values follow. A list may hold at most seven names, because bit 7
// marks that another flag byte follows.
void Encoder::writeLevel(const Object &o,
                         std::initializer_list<std::initializer_list<const char *>> names)
{
    QVarLengthArray<quint8, 4> flags;
    QList<Value> values;
    for (const auto &byte : names) {
        quint8 f = 0;
        int bit = 0;
        for (const char *name : byte) {
            const Member *m = o.find(QString::fromLatin1(name));
            // A member that is missing or undefined leaves its bit clear and adds no value, so
            // bits and values stay in step.
            if (m && !m->value.isUndefined()) {
                f |= quint8(1 << bit);
                values.append(m->value);
            }
            ++bit;
        }
        flags.append(f);
    }
    // Trailing empty flag bytes are left out; the first one is always written.
    while (flags.size() > 1 && flags.last() == 0)
        flags.removeLast();
    if (flags.isEmpty())
        flags.append(0);
    // With only clientIdBytes set the flags are 80 01: the empty first byte must stay, since the
    // second gets its meaning from its position.
    for (qsizetype i = 0; i < flags.size(); ++i)
        u8(flags[i] | (i + 1 < flags.size() ? 0x80 : 0));
    for (const auto &v : values)
        writeAmf3(v);
}

// The AMF 0 counterpart of writeReference, with a table and numbering of its own. Here the index
// is a 16-bit field, so a repeated node numbered above 65535 is written in full again.
bool Encoder::writeReference0(const Complex *node)
{
    const auto it = m_objects0.constFind(node);
    if (it != m_objects0.cend()) {
        if (it.value() <= 0xFFFF) {
            marker(Amf0Marker::Reference);
            u16(quint16(it.value()));
            return true;
        }
        return false;
    }
    m_objects0.insert(node, int(m_objects0.size()));
    return false;
}

// Each pair is a name with a 16-bit length and a value. A zero-length name followed by ObjectEnd
// closes the list, which is why members with an empty name are skipped.
void Encoder::writeProperties0(const QList<Member> &members)
{
    for (const auto &m : members) {
        if (m.name.isEmpty())
            continue;
        utf8WithLength16(m.name);
        writeAmf0(m.value);
    }
    u16(0);
    marker(Amf0Marker::ObjectEnd);
}

void Encoder::writeObject0(const Object &o)
{
    if (o.className.isEmpty()) {
        marker(Amf0Marker::Object);
    } else {
        marker(Amf0Marker::TypedObject);
        utf8WithLength16(o.className);
    }
    // AMF 0 does not distinguish declared from dynamic members, so both go into one list, declared
    // ones first.
    writeProperties0(o.members + o.dynamicMembers);
}

// Writes one value. Cases that break out of the switch are tried as plain AMF 0 if the mode asks
// for it, and otherwise go out as AMF 3.
void Encoder::writeAmf0(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
        marker(Amf0Marker::Undefined);
        return;
    case Type::Null:
        marker(Amf0Marker::Null);
        return;
    case Type::Boolean:
        marker(Amf0Marker::Boolean);
        u8(value.toBool() ? 1 : 0);
        return;
    case Type::Integer:
    case Type::Double:
        marker(Amf0Marker::Number);
        f64(value.toDouble());
        return;
    case Type::String: {
        const QByteArray bytes = encodeText(value.toString());
        // The limit is on encoded bytes, not characters: 30000 characters of three bytes each make
        // 90000 bytes and need the 32-bit length.
        if (bytes.size() <= 0xFFFF) {
            marker(Amf0Marker::String);
            u16(quint16(bytes.size()));
        } else {
            marker(Amf0Marker::LongString);
            u32(quint32(bytes.size()));
        }
        m_out.append(bytes);
        return;
    }
    case Type::Array: {
        // A plain list stays AMF 0 (a strict array) in both modes: requests carry their
        // messages so, each element switching to AMF 3.
        const Array *a = value.array();
        if (a && (a->associative.isEmpty() || m_mode == Amf0Mode::Plain)) {
            if (writeReference0(a))
                return;
            if (a->associative.isEmpty()) {
                marker(Amf0Marker::StrictArray);
                u32(quint32(a->dense.size()));
                for (const auto &v : a->dense)
                    writeAmf0(v);
            } else {
                marker(Amf0Marker::EcmaArray);
                u32(quint32(a->associative.size() + a->dense.size()));
                QList<Member> all = a->associative;
                // Dense items become properties named by their index, after the associative ones:
                // a member "a" with two dense items gives the names a, 0, 1 and a count of 3.
                for (qsizetype i = 0; i < a->dense.size(); ++i)
                    all.append({QString::number(i), a->dense[i]});
                writeProperties0(all);
            }
            return;
        }
        break;
    }
    default:
        break;
    }

    // Plain mode covers ordinary objects, dates and XML here. Externalizable objects, byte arrays,
    // vectors and dictionaries still fall through to AMF 3.
    if (m_mode == Amf0Mode::Plain) {
        const Object *o = value.object();
        if (o && !o->externalizable) {
            if (!writeReference0(o))
                writeObject0(*o);
            return;
        }
        if (value.type() == Type::Date) {
            marker(Amf0Marker::Date);
            f64(value.dateMs());
            // The 16-bit time zone field that AMF 0 places after the milliseconds.
            u16(0);
            return;
        }
        if (value.type() == Type::XmlDocument || value.type() == Type::Xml) {
            const QByteArray bytes = encodeText(value.toString());
            marker(Amf0Marker::XmlDocument);
            u32(quint32(bytes.size()));
            m_out.append(bytes);
            return;
        }
    }
    marker(Amf0Marker::AvmPlus);
    // The AMF 3 tables carry on from one such value to the next within this Encoder, so a later
    // array element can refer to a string or node of an earlier one.
    writeAmf3(value);
}

QByteArray Encoder::encodeAmf3(const Value &value)
{
    Encoder e;
    e.writeAmf3(value);
    return e.take();
}

QByteArray Encoder::encodeAmf0(const Value &value, Amf0Mode mode)
{
    Encoder e(mode);
    e.writeAmf0(value);
    return e.take();
}

QByteArray Encoder::encodePacket(const Packet &packet)
{
    Encoder e;
    e.u16(packet.version);
    e.u16(quint16(packet.headers.size()));
    for (const auto &h : packet.headers) {
        e.utf8WithLength16(h.name);
        e.u8(h.mustUnderstand ? 1 : 0);
        // Encoded apart because its byte length must precede it. The separate Encoder also gives
        // each header and body value fresh tables, so references do not reach from one into
        // another.
        const QByteArray v = encodeAmf0(h.value);
        e.u32(quint32(v.size()));
        e.m_out.append(v);
    }
    e.u16(quint16(packet.bodies.size()));
    for (const auto &b : packet.bodies) {
        e.utf8WithLength16(b.targetUri);
        e.utf8WithLength16(b.responseUri);
        const QByteArray v = encodeAmf0(b.value);
        e.u32(quint32(v.size()));
        e.m_out.append(v);
    }
    return e.take();
}

} // namespace amf
