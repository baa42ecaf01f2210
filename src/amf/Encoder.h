#pragma once

#include "Markers.h"
#include "Packet.h"
#include "Value.h"

#include <QByteArray>
#include <QHash>

namespace amf {

// Writes AMF 3 (and AMF 0) as the message broker does: typed objects with sealed traits,
// string, object and traits references, texts as standard UTF-8 (the broker itself writes
// surrogates as 3-byte pairs, which Decoder reads too, but reads only standard UTF-8),
// and the externalizables that Decoder reads (ArrayCollection, ObjectProxy, DSK/DSA/DSC,
// written from the members of the same names). A node written twice becomes a reference.
class Encoder
{
public:
    enum class Amf0Mode
    {
        SwitchToAmf3, // complex values as 0x11 + AMF 3, as replies and requests carry them
        Plain         // AMF 0 objects, arrays, dates and XML where AMF 0 has them
    };

    explicit Encoder(Amf0Mode mode = Amf0Mode::SwitchToAmf3) : m_mode(mode) {}

    void writeAmf3(const Value &value);
    void writeAmf0(const Value &value);
    // AMF 3 and AMF 0 reference tables start again (the envelope does so per header and body).
    void resetTables();
    const QByteArray &data() const { return m_out; }
    QByteArray take();

    static QByteArray encodeAmf3(const Value &value);
    static QByteArray encodeAmf0(const Value &value, Amf0Mode mode = Amf0Mode::SwitchToAmf3);
    static QByteArray encodePacket(const Packet &packet);
    // The text bytes Decoder::decodeText reads back.
    static QByteArray encodeText(const QString &text);
    static qsizetype textLength(const QString &text);
    static void appendText(QByteArray &out, const QString &text);

private:
    void u8(quint8 v) { m_out.append(char(v)); }
    void marker(Amf0Marker m) { u8(quint8(m)); }
    void marker(Amf3Marker m) { u8(quint8(m)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void f64(double v);
    void u29(quint32 v);
    void string3(const QString &s);
    void utf8WithLength16(const QString &s);
    bool writeReference(const Complex *node);
    bool writeReference0(const Complex *node);
    void writeObject(const Object &o);
    void writeExternal(const Object &o);
    void writeLevel(const Object &o,
                    std::initializer_list<std::initializer_list<const char *>> names);
    void writeObject0(const Object &o);
    void writeProperties0(const QList<Member> &members);

    Amf0Mode m_mode;
    QByteArray m_out;
    QHash<QString, int> m_strings;
    QHash<const Complex *, int> m_objects;
    struct Traits
    {
        bool dynamic;
        bool externalizable;
        QList<QString> members;
        int index;
    };
    QHash<QString, QList<Traits>> m_traits; // by class name
    int m_traitsCount = 0;
    QHash<const Complex *, int> m_objects0;
};

} // namespace amf
