#include "Encoder.h"

#include <QtEndian>

#include <cstring>

namespace amf {

namespace {

constexpr qint32 IntegerMin = -(1 << 28);
constexpr qint32 IntegerMax = (1 << 28) - 1;
constexpr quint32 U29Max = (1u << 29) - 1;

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

QByteArray Encoder::take()
{
    QByteArray out = std::move(m_out);
    m_out.clear();
    return out;
}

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

void Encoder::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToBigEndian(bits, b);
    m_out.append(b, 8);
}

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
bool pairAt(const QString &text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}
} // namespace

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

void Encoder::string3(const QString &s)
{
    if (s.isEmpty()) {
        u8(0x01);
        return;
    }
    const auto it = m_strings.constFind(s);
    if (it != m_strings.cend()) {
        u29(quint32(it.value()) << 1);
        return;
    }
    const int index = int(m_strings.size());
    m_strings.insert(s, index);
    u29((quint32(textLength(s)) << 1) | 1);
    appendText(m_out, s);
}

void Encoder::utf8WithLength16(const QString &s)
{
    const QByteArray bytes = encodeText(s).left(0xFFFF);
    u16(quint16(bytes.size()));
    m_out.append(bytes);
}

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

void Encoder::writeAmf3(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
        u8(0x00);
        return;
    case Type::Null:
        u8(0x01);
        return;
    case Type::Boolean:
        u8(value.toBool() ? 0x03 : 0x02);
        return;
    case Type::Integer: {
        const qint32 i = value.toInt();
        if (i >= IntegerMin && i <= IntegerMax) {
            u8(0x04);
            u29(quint32(i));
        } else {
            u8(0x05);
            f64(i);
        }
        return;
    }
    case Type::Double:
        u8(0x05);
        f64(value.toDouble());
        return;
    case Type::String:
        u8(0x06);
        string3(value.toString());
        return;
    default:
        break;
    }

    const std::shared_ptr<Complex> node = value.node();
    if (!node) { // a back-reference whose owner is gone
        u8(0x01);
        return;
    }
    switch (value.type()) {
    case Type::XmlDocument:
    case Type::Xml: {
        u8(value.type() == Type::Xml ? 0x0B : 0x07);
        if (writeReference(node.get()))
            return;
        const QByteArray bytes = encodeText(value.toString());
        u29((quint32(bytes.size()) << 1) | 1);
        m_out.append(bytes);
        return;
    }
    case Type::Date:
        u8(0x08);
        if (writeReference(node.get()))
            return;
        u29(1);
        f64(value.dateMs());
        return;
    case Type::ByteArray: {
        u8(0x0C);
        if (writeReference(node.get()))
            return;
        const QByteArray bytes = value.toByteArray();
        u29((quint32(bytes.size()) << 1) | 1);
        m_out.append(bytes);
        return;
    }
    case Type::Array: {
        u8(0x09);
        if (writeReference(node.get()))
            return;
        const Array &a = *static_cast<const Array *>(node.get());
        u29((quint32(a.dense.size()) << 1) | 1);
        for (const auto &m : a.associative) {
            if (m.name.isEmpty())
                continue; // the empty name ends the list
            string3(m.name);
            writeAmf3(m.value);
        }
        u8(0x01);
        for (const auto &v : a.dense)
            writeAmf3(v);
        return;
    }
    case Type::Object:
        u8(0x0A);
        if (writeReference(node.get()))
            return;
        writeObject(*static_cast<const Object *>(node.get()));
        return;
    case Type::VectorInt:
    case Type::VectorUInt:
    case Type::VectorDouble:
    case Type::VectorObject: {
        const Vector &v = *static_cast<const Vector *>(node.get());
        u8(value.type() == Type::VectorInt      ? 0x0D
           : value.type() == Type::VectorUInt   ? 0x0E
           : value.type() == Type::VectorDouble ? 0x0F
                                                : 0x10);
        if (writeReference(node.get()))
            return;
        u29((quint32(v.items.size()) << 1) | 1);
        u8(v.fixed ? 1 : 0);
        if (value.type() == Type::VectorObject)
            string3(v.typeName);
        for (const auto &item : v.items) {
            switch (value.type()) {
            case Type::VectorInt:
                u32(quint32(item.toInt()));
                break;
            case Type::VectorUInt:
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
        u8(0x11);
        if (writeReference(node.get()))
            return;
        const Dictionary &d = *static_cast<const Dictionary *>(node.get());
        u29((quint32(d.entries.size()) << 1) | 1);
        u8(d.weakKeys ? 1 : 0);
        for (const auto &[key, v] : d.entries) {
            writeAmf3(key);
            writeAmf3(v);
        }
        return;
    }
    default:
        u8(0x01);
        return;
    }
}

void Encoder::writeObject(const Object &o)
{
    int known = -1;
    QList<Traits> &sameClass = m_traits[o.className];
    for (const Traits &t : std::as_const(sameClass)) {
        if (t.dynamic == o.dynamic && t.externalizable == o.externalizable &&
            (o.externalizable || sameTraits(t.members, o))) {
            known = t.index;
            break;
        }
    }
    if (known >= 0) {
        u29((quint32(known) << 2) | 1);
    } else {
        Traits t{o.dynamic, o.externalizable, {}, m_traitsCount++};
        if (!o.externalizable) {
            t.members.reserve(o.members.size());
            for (const auto &m : o.members)
                t.members.append(m.name);
        }
        sameClass.append(std::move(t));
        const quint32 count = o.externalizable ? 0 : quint32(o.members.size());
        u29((count << 4) | (o.dynamic ? 8 : 0) | (o.externalizable ? 4 : 0) | 3);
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
    for (const auto &m : o.members)
        writeAmf3(m.value);
    if (o.dynamic) {
        for (const auto &m : o.dynamicMembers) {
            if (m.name.isEmpty())
                continue;
            string3(m.name);
            writeAmf3(m.value);
        }
        u8(0x01);
    }
}

void Encoder::writeExternal(const Object &o)
{
    if (o.className == QLatin1String("DSK")) {
        writeLevel(o, {{"body", "clientId", "destination", "headers", "messageId", "timestamp",
                        "timeToLive"},
                       {"clientIdBytes", "messageIdBytes"}});
        writeLevel(o, {{"correlationId", "correlationIdBytes"}});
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
    for (qsizetype i = 0; i < flags.size(); ++i)
        u8(flags[i] | (i + 1 < flags.size() ? 0x80 : 0));
    for (const auto &v : values)
        writeAmf3(v);
}

bool Encoder::writeReference0(const Complex *node)
{
    const auto it = m_objects0.constFind(node);
    if (it != m_objects0.cend()) {
        if (it.value() <= 0xFFFF) {
            u8(0x07);
            u16(quint16(it.value()));
            return true;
        }
        return false;
    }
    m_objects0.insert(node, int(m_objects0.size()));
    return false;
}

void Encoder::writeProperties0(const QList<Member> &members)
{
    for (const auto &m : members) {
        if (m.name.isEmpty())
            continue;
        utf8WithLength16(m.name);
        writeAmf0(m.value);
    }
    u16(0);
    u8(0x09);
}

void Encoder::writeObject0(const Object &o)
{
    if (o.className.isEmpty()) {
        u8(0x03);
    } else {
        u8(0x10);
        utf8WithLength16(o.className);
    }
    writeProperties0(o.members + o.dynamicMembers);
}

void Encoder::writeAmf0(const Value &value)
{
    switch (value.type()) {
    case Type::Undefined:
        u8(0x06);
        return;
    case Type::Null:
        u8(0x05);
        return;
    case Type::Boolean:
        u8(0x01);
        u8(value.toBool() ? 1 : 0);
        return;
    case Type::Integer:
    case Type::Double:
        u8(0x00);
        f64(value.toDouble());
        return;
    case Type::String: {
        const QByteArray bytes = encodeText(value.toString());
        if (bytes.size() <= 0xFFFF) {
            u8(0x02);
            u16(quint16(bytes.size()));
        } else {
            u8(0x0C);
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
                u8(0x0A);
                u32(quint32(a->dense.size()));
                for (const auto &v : a->dense)
                    writeAmf0(v);
            } else {
                u8(0x08);
                u32(quint32(a->associative.size() + a->dense.size()));
                QList<Member> all = a->associative;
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

    if (m_mode == Amf0Mode::Plain) {
        const Object *o = value.object();
        if (o && !o->externalizable) {
            if (!writeReference0(o))
                writeObject0(*o);
            return;
        }
        if (value.type() == Type::Date) {
            u8(0x0B);
            f64(value.dateMs());
            u16(0);
            return;
        }
        if (value.type() == Type::XmlDocument || value.type() == Type::Xml) {
            const QByteArray bytes = encodeText(value.toString());
            u8(0x0F);
            u32(quint32(bytes.size()));
            m_out.append(bytes);
            return;
        }
    }
    u8(0x11);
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
