#include "Decoder.h"

#include "ClassRegistry.h"
#include "Markers.h"
#include "RemoteClass.h"

#include <QtEndian>

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace amf {

namespace {

struct DecodeFailure
{
    QString what;
    qsizetype offset;
};

struct Traits
{
    QString className;
    bool dynamic = false;
    bool externalizable = false;
    QList<QString> members;
    bool poolLooked = false; // the alias is looked up once per traits
    std::unique_ptr<NodePool> pool;
    QList<int> fieldSlots; // where each sealed member goes in the record, resolved with the first
};

// Names of the small message forms' fields, level by level and flag byte by flag byte.
using FlagNames = std::initializer_list<std::initializer_list<const char *>>;
const FlagNames MessageLevel = {
    {"body", "clientId", "destination", "headers", "messageId", "timestamp", "timeToLive"},
    {"clientIdBytes", "messageIdBytes"}};
const FlagNames AsyncLevel = {{"correlationId", "correlationIdBytes"}};
const FlagNames CommandLevel = {{"operation"}};
const FlagNames AcknowledgeLevel = {};

// Writes the UTF-16 form of `size` bytes of the broker's text to `d` (room for `size` units)
// and returns the number of units. ASCII, the common case, is widened eight bytes at a time
// in the pass that looks for anything else.
qsizetype widenText(const uchar *p, qsizetype size, char16_t *d)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    if (size >= 8) {
        const __m128i zero = _mm_setzero_si128();
        for (;;) {
            // The last eight bytes end at the end, overlapping some already widened.
            const qsizetype at = i + 8 <= size ? i : size - 8;
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + at));
            if (_mm_movemask_epi8(bytes))
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + at), _mm_unpacklo_epi8(bytes, zero));
            i = at + 8;
            if (i == size)
                return size;
        }
    }
#endif
    while (i < size && p[i] < 0x80) {
        d[i] = p[i];
        ++i;
    }
    if (i == size)
        return size;
    qsizetype k = i;
    auto cont = [&](qsizetype at) { return at < size && (p[at] & 0xC0) == 0x80; };
    while (i < size) {
        const uchar b = p[i];
        if (b < 0x80) {
            d[k++] = b;
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
            // Also takes Java's two-byte form of U+0000.
            d[k++] = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            // One UTF-16 unit; surrogates written separately pair up in the string.
            d[k++] = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            i += 3;
        } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const char32_t cp = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) |
                                ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                d[k++] = QChar::highSurrogate(cp);
                d[k++] = QChar::lowSurrogate(cp);
            } else {
                d[k++] = char16_t(QChar::ReplacementCharacter);
            }
            i += 4;
        } else {
            d[k++] = char16_t(QChar::ReplacementCharacter);
            i += 1;
        }
    }
    return k;
}

#if defined(__SSE2__)
// A text of fewer than eight bytes, eight of them readable at `p` and eight units writable at
// `d`, widened at once when it is ASCII; false, and nothing written, otherwise.
bool widenShortAscii(const uchar *p, qsizetype size, char16_t *d)
{
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    if (_mm_movemask_epi8(bytes) & ((1 << size) - 1))
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    return true;
}
#endif

} // namespace

class Decoder::Reader
{
public:
    Reader(QByteArrayView data, const Options &options)
        : m_data(reinterpret_cast<const uchar *>(data.data())), m_size(data.size()),
          m_options(options)
    {}

    template <class F> auto run(F &&body) -> Result<decltype(body())>
    {
        Result<decltype(body())> result;
        try {
            // The string table holds 32-bit offsets.
            if (Q_UNLIKELY(quint64(m_size) > MaxInput))
                fail(QStringLiteral("input of %1 bytes is larger than %2 bytes")
                         .arg(m_size)
                         .arg(MaxInput),
                     0);
            result.value = body();
            if (m_pos != m_size)
                fail(QStringLiteral("%1 unread bytes after the end").arg(m_size - m_pos), m_pos);
        } catch (const DecodeFailure &f) {
            result.value = {};
            result.offset = f.offset;
            result.error = QStringLiteral("%1 at offset %2").arg(f.what).arg(f.offset);
        }
        return result;
    }

    Packet readPacket()
    {
        Packet packet;
        packet.version = u16();
        const quint16 headerCount = u16();
        for (quint16 i = 0; i < headerCount; ++i) {
            Header h;
            h.name = utf8(u16());
            h.mustUnderstand = u8() != 0;
            u32(); // the length means nothing; values are read in sequence
            resetTables();
            h.value = readAmf0();
            packet.headers.append(std::move(h));
        }
        const quint16 bodyCount = u16();
        for (quint16 i = 0; i < bodyCount; ++i) {
            Body b;
            b.targetUri = utf8(u16());
            b.responseUri = utf8(u16());
            u32();
            resetTables();
            b.value = readAmf0();
            packet.bodies.append(std::move(b));
        }
        return packet;
    }

    Value readAmf0()
    {
        const qsizetype at = m_pos;
        countValue(at);
        const quint8 marker = u8();
        switch (Amf0Marker(marker)) {
        case Amf0Marker::Number:
            return Value(f64());
        case Amf0Marker::Boolean:
            return Value(u8() != 0);
        case Amf0Marker::String:
            return Value(utf8(u16()));
        case Amf0Marker::Object: {
            auto o = std::make_shared<Object>();
            o->dynamic = true;
            Depth depth(this, at);
            const size_t index = addObject0(Type::Object, o);
            readProperties0(o->dynamicMembers);
            m_amf0Refs[index].open = false;
            return Value(o);
        }
        case Amf0Marker::Null:
            return Value::null();
        case Amf0Marker::Undefined:
            return {};
        case Amf0Marker::Reference: {
            const quint16 index = u16();
            if (index >= m_amf0Refs.size())
                fail(QStringLiteral("AMF 0 reference %1 out of range (%2 objects read)")
                         .arg(index)
                         .arg(m_amf0Refs.size()),
                     at);
            const auto &entry = m_amf0Refs[index];
            return Value::fromNode(entry.type, entry.node, entry.open);
        }
        case Amf0Marker::EcmaArray: {
            u32(); // the count is a hint only; the entries end with the end marker
            auto a = std::make_shared<Array>();
            Depth depth(this, at);
            const size_t index = addObject0(Type::Array, a);
            readProperties0(a->associative);
            m_amf0Refs[index].open = false;
            return Value(a);
        }
        case Amf0Marker::ObjectEnd:
            fail(QStringLiteral("object end marker outside an object"), at);
        case Amf0Marker::StrictArray: {
            const quint32 count = u32();
            need(count, "strict array of %1 elements", at);
            auto a = std::make_shared<Array>();
            Depth depth(this, at);
            const size_t index = addObject0(Type::Array, a);
            a->dense.reserve(count);
            for (quint32 i = 0; i < count; ++i)
                a->dense.append(readAmf0());
            m_amf0Refs[index].open = false;
            return Value(a);
        }
        case Amf0Marker::Date: {
            const double ms = f64();
            u16(); // time zone: unused, dates are UTC
            return Value::date(ms);
        }
        case Amf0Marker::LongString:
            return Value(utf8(u32()));
        case Amf0Marker::XmlDocument:
            return Value::xmlDocument(utf8(u32()));
        case Amf0Marker::TypedObject: {
            auto o = std::make_shared<Object>();
            o->className = utf8(u16());
            Depth depth(this, at);
            const size_t index = addObject0(Type::Object, o);
            readProperties0(o->members);
            m_amf0Refs[index].open = false;
            fillRecord(*o);
            return Value(o);
        }
        case Amf0Marker::AvmPlus:
            return readAmf3();
        default:
            break;
        }
        fail(QStringLiteral("unsupported AMF 0 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')),
             at);
    }

    Value readAmf3()
    {
        const qsizetype at = m_pos;
        countValue(at);
        return readAmf3After(u8(), at);
    }

private:
    static constexpr quint64 MaxInput = 0xFFFFFFFF;

    // The value whose marker, at `at`, was just read (and counted).
    Value readAmf3After(quint8 marker, qsizetype at)
    {
        switch (Amf3Marker(marker)) {
        case Amf3Marker::Undefined:
            return {};
        case Amf3Marker::Null:
            return Value::null();
        case Amf3Marker::False:
            return Value(false);
        case Amf3Marker::True:
            return Value(true);
        case Amf3Marker::Integer: {
            quint32 u = u29();
            // Sign-extend from 29 bits.
            return Value(int(u & 0x10000000 ? qint32(u | 0xE0000000) : qint32(u)));
        }
        case Amf3Marker::Double:
            return Value(f64());
        case Amf3Marker::String:
            return Value(string3());
        case Amf3Marker::XmlDocument:
        case Amf3Marker::Date:
        case Amf3Marker::Array:
        case Amf3Marker::Object:
        case Amf3Marker::Xml:
        case Amf3Marker::ByteArray:
        case Amf3Marker::VectorInt:
        case Amf3Marker::VectorUInt:
        case Amf3Marker::VectorDouble:
        case Amf3Marker::VectorObject:
        case Amf3Marker::Dictionary:
            return readComplex(Amf3Marker(marker), at);
        default:
            break;
        }
        fail(QStringLiteral("unknown AMF 3 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')), at);
    }

    class TextArena;

    // Counts nesting of complex values; the limit stops a stack overflow on deep input.
    struct Depth
    {
        Depth(Reader *r, qsizetype at) : reader(r)
        {
            if (++reader->m_depth > reader->m_options.maxDepth)
                reader->fail(
                    QStringLiteral("nesting deeper than %1").arg(reader->m_options.maxDepth), at);
        }
        ~Depth() { --reader->m_depth; }
        Reader *reader;
    };

    [[noreturn]] void fail(const QString &what, qsizetype at) const
    {
        throw DecodeFailure{what, at};
    }

    // The checks below are inline and their messages built out of line, so that the good
    // path is a compare and a branch.
    void countValue(qsizetype at)
    {
        if (Q_UNLIKELY(++m_values > m_options.maxValues))
            failCount(at);
    }
    [[noreturn]] Q_NEVER_INLINE void failCount(qsizetype at) const
    {
        fail(QStringLiteral("more than %1 values").arg(m_options.maxValues), at);
    }

    qsizetype remaining() const { return m_size - m_pos; }

    // Each of `count` items takes at least `unit` bytes: refuse counts the input cannot hold.
    // `what` names them with %1 for the count.
    void need(quint64 count, const char *what, qsizetype at, quint64 unit = 1) const
    {
        if (Q_UNLIKELY(count > quint64(remaining()) / unit))
            failNeed(count, what, at);
    }
    [[noreturn]] Q_NEVER_INLINE void failNeed(quint64 count, const char *what, qsizetype at) const
    {
        fail(QStringLiteral("%1 runs past the end (%2 bytes left)")
                 .arg(QString::fromLatin1(what).arg(count))
                 .arg(remaining()),
             at);
    }

    void needBytes(qsizetype n) const
    {
        if (Q_UNLIKELY(n > remaining()))
            failBytes(n);
    }
    [[noreturn]] Q_NEVER_INLINE void failBytes(qsizetype n) const
    {
        fail(QStringLiteral("input ends inside a value (%1 bytes needed, %2 left)")
                 .arg(n)
                 .arg(remaining()),
             m_pos);
    }

    quint8 u8()
    {
        needBytes(1);
        return m_data[m_pos++];
    }
    quint16 u16()
    {
        needBytes(2);
        const quint16 v = qFromBigEndian<quint16>(m_data + m_pos);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        needBytes(4);
        const quint32 v = qFromBigEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return v;
    }
    double f64()
    {
        needBytes(8);
        const quint64 bits = qFromBigEndian<quint64>(m_data + m_pos);
        m_pos += 8;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    Q_ALWAYS_INLINE quint32 u29()
    {
        // One check for the longest form; the byte-by-byte reader only near the end.
        if (Q_LIKELY(remaining() >= 4)) {
            const uchar *p = m_data + m_pos;
            quint32 v = p[0];
            if (!(v & 0x80)) {
                m_pos += 1;
                return v;
            }
            v = ((v & 0x7F) << 7) | (p[1] & 0x7F);
            if (!(p[1] & 0x80)) {
                m_pos += 2;
                return v;
            }
            v = (v << 7) | (p[2] & 0x7F);
            if (!(p[2] & 0x80)) {
                m_pos += 3;
                return v;
            }
            m_pos += 4;
            return (v << 8) | p[3];
        }
        return u29Checked();
    }
    // Byte by byte, each read checked: near the end of the input.
    Q_NEVER_INLINE quint32 u29Checked()
    {
        quint32 v = 0;
        for (int i = 0; i < 3; ++i) {
            const quint8 b = u8();
            if (!(b & 0x80))
                return (v << 7) | b;
            v = (v << 7) | (b & 0x7F);
        }
        return (v << 8) | u8();
    }

    Q_ALWAYS_INLINE QString utf8(quint64 length)
    {
        const qsizetype at = m_pos;
        need(length, "text of %1 bytes", at);
        const QString s =
            Decoder::decodeText(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length));
        m_pos += qsizetype(length);
        return s;
    }

    QString string3() { return string3(nullptr); }
    // A text; an inline one goes into `arena` when one is given.
    Q_ALWAYS_INLINE QString string3(TextArena *arena)
    {
        const qsizetype at = m_pos;
        const quint32 u = u29();
        if (!(u & InlineFlag))
            return referencedString(u >> 1, at);
        const quint32 length = u >> 1;
        if (length == 0)
            return QStringLiteral(""); // never in the table; empty, not null
        need(length, "text of %1 bytes", m_pos);
        const uchar *bytes = m_data + m_pos;
        m_strings.push_back({quint32(m_pos), length});
        m_pos += length;
        return arena ? arena->take(bytes, length, remaining())
                     : Decoder::decodeText(reinterpret_cast<const char *>(bytes), length);
    }

    // Most texts are never referenced: the table holds where each one is, and the first
    // reference decodes it once for all later ones to share.
    const QString &referencedString(quint32 index, qsizetype at)
    {
        if (Q_UNLIKELY(index >= m_strings.size()))
            failStringReference(index, at);
        StringEntry &entry = m_strings[index];
        if (!(entry.length & StringEntry::Shared)) {
            m_shared.push_back(Decoder::decodeText(
                reinterpret_cast<const char *>(m_data + entry.offset), entry.length));
            entry = {quint32(m_shared.size() - 1), StringEntry::Shared};
        }
        return m_shared[entry.offset];
    }
    [[noreturn]] Q_NEVER_INLINE void failStringReference(quint32 index, qsizetype at) const
    {
        fail(QStringLiteral("string reference %1 out of range (%2 strings read)")
                 .arg(index)
                 .arg(m_strings.size()),
             at);
    }

    // The texts of records' fields share allocations, many records' to one: each text is a
    // QString over its own part of a block, holding a reference to the block, so that the block
    // goes with the last of them. (A QString's data may start anywhere in its block; Qt itself
    // does so after removing from the front.) A block's references are set once, for as many
    // texts as it can hold, while no one else sees it; those not taken are given back when the
    // block is full or the decode ends. No counting per text.
    class TextArena
    {
    public:
        TextArena() = default;
        TextArena(const TextArena &) = delete;
        TextArena &operator=(const TextArena &) = delete;
        ~TextArena() { retire(); }

        // The text of `size` bytes (never more units), with `remaining` bytes of input after it:
        // a block is never larger than what the input can fill.
        Q_ALWAYS_INLINE QString take(const uchar *bytes, qsizetype size, qsizetype remaining)
        {
            if (Q_UNLIKELY(m_untaken == 0 || m_used + size + 1 > m_capacity || size > MaxText))
                return takeElsewhere(bytes, size, remaining);
            return place(bytes, size, remaining);
        }

        void retire()
        {
            // The block's own reference stays for m_block to give up, freeing the block if no
            // text was taken.
            if (m_untaken > 0)
                m_block.d_ptr()->ref_.fetchAndSubRelaxed(int(m_untaken));
            m_untaken = 0;
            m_used = 0;
            m_capacity = 0;
            m_block = {};
        }

    private:
        static constexpr qsizetype MaxText = 1024;    // bytes; longer texts go on their own
        static constexpr qsizetype BlockUnits = 4096; // room for later texts in a new block

        QString place(const uchar *bytes, qsizetype size, qsizetype remaining)
        {
            char16_t *d = m_block.data() + m_used;
            qsizetype units = size;
#if defined(__SSE2__)
            // Short texts, common in records, read and write eight at once where there is room.
            if (!(size < 8 && size + remaining >= 8 && m_used + 8 <= m_capacity &&
                  widenShortAscii(bytes, size, d)))
#endif
                units = widenText(bytes, size, d);
            d[units] = 0;
            m_used += units + 1;
            --m_untaken;
            return QString(QString::DataPointer(m_block.d_ptr(), d, units));
        }

        // A long text on its own, or a new block for this one and those after it.
        Q_NEVER_INLINE QString takeElsewhere(const uchar *bytes, qsizetype size,
                                             qsizetype remaining)
        {
            if (size <= MaxText) {
                retire();
                m_block = QString::DataPointer(QTypedArrayData<char16_t>::allocate(
                    size + 1 + std::min(remaining, BlockUnits)));
                if (m_block.d_ptr()) {
                    m_capacity = m_block.constAllocatedCapacity();
                    // Every text takes at least a unit and its terminating zero.
                    m_untaken = m_capacity / 2;
                    m_block.d_ptr()->ref_.storeRelaxed(int(1 + m_untaken));
                    return place(bytes, size, remaining);
                }
            }
            return Decoder::decodeText(reinterpret_cast<const char *>(bytes), size);
        }

        QString::DataPointer m_block;
        qsizetype m_capacity = 0;
        qsizetype m_used = 0;
        qsizetype m_untaken = 0;
    };

    // Every complex value starts with a U29 whose low bit tells an inline value from a reference
    // into the object table; the readers get the inline header.
    Value readComplex(Amf3Marker marker, qsizetype at)
    {
        const quint32 u = u29();
        if (!(u & InlineFlag))
            return objectReference(u >> 1, at);
        switch (marker) {
        case Amf3Marker::XmlDocument:
            return readXml(Type::XmlDocument, u);
        case Amf3Marker::Xml:
            return readXml(Type::Xml, u);
        case Amf3Marker::Date:
            return readDate();
        case Amf3Marker::Array:
            return readArray(u, at);
        case Amf3Marker::Object:
            return readObject(u, at);
        case Amf3Marker::ByteArray:
            return readByteArray(u, at);
        case Amf3Marker::Dictionary:
            return readDictionary(u, at);
        default:
            return readVector(marker, u, at);
        }
    }

    Value objectReference(quint32 index, qsizetype at) const
    {
        if (index >= m_objects.size())
            fail(QStringLiteral("object reference %1 out of range (%2 objects read)")
                     .arg(index)
                     .arg(m_objects.size()),
                 at);
        const Entry &entry = m_objects[index];
        const std::shared_ptr<Complex> node =
            entry.held >= 0 ? m_held[size_t(entry.held)]
                            : static_cast<const Object *>(entry.node)->sharedFromOwner();
        return Value::fromNode(Type(entry.type), node, entry.open);
    }

    size_t addObject(Type type, const std::shared_ptr<Complex> &node)
    {
        m_held.push_back(node);
        m_objects.push_back({node.get(), qint32(m_held.size() - 1), quint8(type), true});
        return m_objects.size() - 1;
    }
    // A record's node, kept alive by its pool for the whole decode: no share is taken.
    size_t addRecordNode(Object *node)
    {
        m_objects.push_back({node, -1, quint8(Type::Object), true});
        return m_objects.size() - 1;
    }
    void closeObject(size_t index)
    {
        m_objects[index].open = false;
    }

    size_t addObject0(Type type, const std::shared_ptr<Complex> &node)
    {
        m_amf0Refs.push_back({node, type, true});
        return m_amf0Refs.size() - 1;
    }

    Value readXml(Type type, quint32 u)
    {
        const Value v =
            type == Type::Xml ? Value::xml(utf8(u >> 1)) : Value::xmlDocument(utf8(u >> 1));
        closeObject(addObject(type, v.node()));
        return v;
    }

    Value readDate()
    {
        const Value v = Value::date(f64());
        closeObject(addObject(Type::Date, v.node()));
        return v;
    }

    Value readByteArray(quint32 u, qsizetype at)
    {
        const quint32 length = u >> 1;
        need(length, "byte array of %1 bytes", at);
        const Value v = Value::byteArray(
            QByteArray(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length)));
        m_pos += length;
        closeObject(addObject(Type::ByteArray, v.node()));
        return v;
    }

    Value readArray(quint32 u, qsizetype at)
    {
        const quint32 count = u >> 1;
        Depth depth(this, at);
        auto a = std::make_shared<Array>();
        const size_t index = addObject(Type::Array, a);
        for (;;) {
            QString name = string3();
            if (name.isEmpty())
                break;
            a->associative.append({std::move(name), readAmf3()});
        }
        need(count, "array of %1 elements", at);
        a->dense.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            a->dense.append(readAmf3());
        closeObject(index);
        return Value(a);
    }

    Value readVector(Amf3Marker marker, quint32 u, qsizetype at)
    {
        const quint32 count = u >> 1;
        Depth depth(this, at);
        auto v = std::make_shared<Vector>();
        v->kind = marker == Amf3Marker::VectorInt      ? Vector::Int
                  : marker == Amf3Marker::VectorUInt   ? Vector::UInt
                  : marker == Amf3Marker::VectorDouble ? Vector::Double
                                                       : Vector::Object;
        v->fixed = u8() != 0;
        const Type type = marker == Amf3Marker::VectorInt      ? Type::VectorInt
                          : marker == Amf3Marker::VectorUInt   ? Type::VectorUInt
                          : marker == Amf3Marker::VectorDouble ? Type::VectorDouble
                                                               : Type::VectorObject;
        const size_t index = addObject(type, v);
        if (v->kind == Vector::Object)
            v->typeName = string3();
        const quint64 unit = v->kind == Vector::Double ? 8 : v->kind == Vector::Object ? 1 : 4;
        need(count, "vector of %1 elements", at, unit);
        v->items.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            switch (v->kind) {
            case Vector::Int:
                v->items.append(Value(int(qint32(u32()))));
                break;
            case Vector::UInt:
                v->items.append(Value(double(u32())));
                break;
            case Vector::Double:
                v->items.append(Value(f64()));
                break;
            case Vector::Object:
                v->items.append(readAmf3());
                break;
            }
        }
        closeObject(index);
        return Value::fromNode(type, v);
    }

    Value readDictionary(quint32 u, qsizetype at)
    {
        const quint32 count = u >> 1;
        Depth depth(this, at);
        auto d = std::make_shared<Dictionary>();
        d->weakKeys = u8() != 0;
        const size_t index = addObject(Type::Dictionary, d);
        need(count, "dictionary of %1 entries", at, 2);
        d->entries.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            Value key = readAmf3();
            d->entries.append({std::move(key), readAmf3()});
        }
        closeObject(index);
        return Value(d);
    }

    Value readObject(quint32 u, qsizetype at)
    {
        Traits *traits = nullptr; // owned by the traits table, which outlives this object
        if (!(u & traitsFlag::InlineTraits)) {
            const quint32 index = u >> 2;
            if (index >= m_traits.size())
                fail(QStringLiteral("traits reference %1 out of range (%2 traits read)")
                         .arg(index)
                         .arg(m_traits.size()),
                     at);
            traits = m_traits[index].get();
        } else {
            auto inlined = std::make_shared<Traits>();
            traits = inlined.get();
            traits->externalizable = u & traitsFlag::Externalizable;
            traits->dynamic = u & traitsFlag::Dynamic;
            const quint32 count = u >> traitsFlag::CountShift;
            traits->className = string3();
            need(count, "traits of %1 members", at);
            traits->members.reserve(count);
            for (quint32 i = 0; i < count; ++i)
                traits->members.append(string3());
            m_traits.push_back(std::move(inlined));
        }

        Depth depth(this, at);
        std::shared_ptr<Object> o = typedNode(*traits);
        RemoteClass *record = o ? o->instancePointer() : nullptr;
        if (!o)
            o = std::make_shared<Object>();
        if (o->className.isEmpty()) // a record's node comes with its class name
            o->className = traits->className;
        o->dynamic = traits->dynamic;
        o->externalizable = traits->externalizable;
        // The object enters the table before its members: they may refer back to it.
        const size_t index =
            o->livesInOwner() ? addRecordNode(o.get()) : addObject(Type::Object, o);
        if (traits->externalizable) {
            readExternal(*o, at);
        } else if (record) {
            readIntoRecord(*traits, *record, at);
        } else {
            need(traits->members.size(), "object of %1 members", at);
            o->members.reserve(traits->members.size());
            for (const QString &name : traits->members)
                o->members.append({name, readAmf3()});
            if (traits->dynamic) {
                for (;;) {
                    QString name = string3();
                    if (name.isEmpty())
                        break;
                    o->dynamicMembers.append({std::move(name), readAmf3()});
                }
            }
        }
        closeObject(index);
        return Value(std::move(o));
    }

    // The node of a typed object whose alias is registered, holding its empty record.
    std::shared_ptr<Object> typedNode(Traits &traits)
    {
        if (traits.externalizable || traits.className.isEmpty() || !m_options.createRecords)
            return nullptr;
        if (!traits.poolLooked) {
            if (const ClassRegistry::PoolFactory makePool =
                    ClassRegistry::poolByAlias(traits.className))
                traits.pool = makePool();
            traits.poolLooked = true;
        }
        return traits.pool ? traits.pool->make() : nullptr;
    }

    // The members go straight into the record's fields; the node keeps none of them.
    void readIntoRecord(Traits &traits, RemoteClass &record, qsizetype at)
    {
        need(traits.members.size(), "object of %1 members", at);
        if (traits.fieldSlots.size() != traits.members.size()) {
            traits.fieldSlots.clear();
            traits.fieldSlots.reserve(traits.members.size());
            for (const QString &name : std::as_const(traits.members))
                traits.fieldSlots.append(record.memberSlot(name));
        }
        const QList<QString> &names = traits.members; // const: no detach check per member
        const QList<int> &fieldSlots = traits.fieldSlots;
        for (qsizetype i = 0; i < names.size(); ++i)
            readMemberInto(record, fieldSlots[i], names[i]);
        if (traits.dynamic) {
            for (;;) {
                const QString name = string3();
                if (name.isEmpty())
                    break;
                readMemberInto(record, record.memberSlot(name), name);
            }
        }
    }

    // Texts, most of a record, go to their field without a Value around them; inline in the
    // loop over the members, the rest out of line.
    Q_ALWAYS_INLINE void readMemberInto(RemoteClass &record, int slot, const QString &name)
    {
        const qsizetype at = m_pos;
        countValue(at);
        const quint8 marker = u8();
        if (marker == quint8(Amf3Marker::String) && slot >= 0)
            record.readText(slot, string3(&m_texts));
        else
            readValueInto(record, slot, name, marker, at);
    }
    Q_NEVER_INLINE void readValueInto(RemoteClass &record, int slot, const QString &name,
                                      quint8 marker, qsizetype at)
    {
        Value value = readAmf3After(marker, at);
        if (slot >= 0)
            record.readSlot(slot, std::move(value));
        else if (slot == RemoteClass::ByName)
            record.readMember(name, value);
    }

    // AMF 0 typed objects are rare (replies carry AMF 3): their record is read from the members.
    void fillRecord(Object &o)
    {
        if (!m_options.createRecords || o.className.isEmpty())
            return;
        const ClassRegistry::Factory factory = ClassRegistry::classByAlias(o.className);
        if (!factory)
            return;
        o.setInstance(factory());
        if (const std::shared_ptr<RemoteClass> record = o.instance()) {
            for (const auto &m : o.members)
                record->readMember(m.name, m.value);
            for (const auto &m : o.dynamicMembers)
                record->readMember(m.name, m.value);
        }
    }

    void readExternal(Object &o, qsizetype at)
    {
        const QString &cls = o.className;
        if (cls == QLatin1String("flex.messaging.io.ArrayCollection") ||
            cls == QLatin1String("flex.messaging.io.ArrayList")) {
            o.members.append({QStringLiteral("source"), readAmf3()});
        } else if (cls == QLatin1String("flex.messaging.io.ObjectProxy")) {
            o.members.append({QStringLiteral("object"), readAmf3()});
        } else if (cls == QLatin1String("DSK")) {
            readLevel(o, MessageLevel);
            readLevel(o, AsyncLevel);
            readLevel(o, AcknowledgeLevel);
        } else if (cls == QLatin1String("DSA")) {
            readLevel(o, MessageLevel);
            readLevel(o, AsyncLevel);
        } else if (cls == QLatin1String("DSC")) {
            readLevel(o, MessageLevel);
            readLevel(o, AsyncLevel);
            readLevel(o, CommandLevel);
        } else {
            // Its format has no length, so nothing after it can be found.
            fail(QStringLiteral("unknown externalizable class \"%1\"").arg(cls), at);
        }
    }

    // One level of a small message: flag bytes while bit 0x80 is set, then the flagged values.
    void readLevel(Object &o, const FlagNames &names)
    {
        QVarLengthArray<quint8, 4> flags;
        quint8 b;
        do {
            b = u8();
            flags.append(b);
        } while (b & 0x80);
        for (qsizetype i = 0; i < flags.size(); ++i) {
            const quint8 f = flags[i];
            int defined = 0;
            if (i < qsizetype(names.size())) {
                const auto &level = *(names.begin() + i);
                for (const char *name : level) {
                    if (f & (1 << defined))
                        o.members.append({QString::fromLatin1(name), readAmf3()});
                    ++defined;
                }
            }
            // Bits unknown to us up to bit 5 each carry one value: read and drop it.
            for (int bit = defined; bit < 6; ++bit) {
                if (f & (1 << bit))
                    readAmf3();
            }
        }
    }

    void readProperties0(QList<Member> &members)
    {
        for (;;) {
            const qsizetype at = m_pos;
            QString name = utf8(u16());
            if (name.isEmpty()) {
                const quint8 end = u8();
                if (end != quint8(Amf0Marker::ObjectEnd))
                    fail(QStringLiteral("expected the object end marker"), at + 2);
                return;
            }
            members.append({std::move(name), readAmf0()});
        }
    }

    void resetTables()
    {
        m_texts.retire();
        m_strings.clear();
        m_shared.clear();
        m_objects.clear();
        m_held.clear();
        m_traits.clear();
        m_amf0Refs.clear();
        // Guesses from what is left to read, so that a large reply's tables do not grow step
        // by step: a text per 16 bytes, an object per 64. Never more than the input can hold.
        m_strings.reserve(size_t(remaining() / 16));
        m_objects.reserve(size_t(remaining() / 64));
    }

    struct Entry
    {
        Complex *node;
        qint32 held; // its share in m_held, or -1 for a record's node (see addRecordNode)
        quint8 type; // a Type
        bool open;
    };
    struct Amf0Entry
    {
        std::shared_ptr<Complex> node;
        Type type;
        bool open;
    };
    struct StringEntry
    {
        static constexpr quint32 Shared = 0x80000000; // in `length`: `offset` is in m_shared
        quint32 offset;
        quint32 length;
    };

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    Options m_options;
    int m_depth = 0;
    qsizetype m_values = 0;
    std::vector<StringEntry> m_strings;
    std::vector<QString> m_shared;
    TextArena m_texts; // of records' fields
    std::vector<Entry> m_objects;
    std::vector<std::shared_ptr<Complex>> m_held; // the nodes in m_objects other than records'
    std::vector<std::shared_ptr<Traits>> m_traits;
    std::vector<Amf0Entry> m_amf0Refs;
};

Result<Value> Decoder::decodeAmf3(QByteArrayView data, const Options &options)
{
    Reader reader(data, options);
    return reader.run([&] { return reader.readAmf3(); });
}

Result<Value> Decoder::decodeAmf0(QByteArrayView data, const Options &options)
{
    Reader reader(data, options);
    return reader.run([&] { return reader.readAmf0(); });
}

Result<Packet> Decoder::decodePacket(QByteArrayView data, const Options &options)
{
    Reader reader(data, options);
    return reader.run([&] { return reader.readPacket(); });
}

QString Decoder::decodeText(const char *data, qsizetype size)
{
    if (size == 0)
        return QStringLiteral("");
    // One allocation: a text never has more UTF-16 units than bytes.
    QString out(size, Qt::Uninitialized);
    const qsizetype units = widenText(reinterpret_cast<const uchar *>(data), size,
                                      reinterpret_cast<char16_t *>(out.data()));
    if (units < size)
        out.truncate(units);
    return out;
}

} // namespace amf
