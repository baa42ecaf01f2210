/*
 * A Value is a type tag plus a variant: scalars and strings sit inline, while everything else is a
 * node held by a shared or weak pointer. The tag decides which node class a pointer is cast to, so
 * tag and node must be set together, as the constructors and factories here do. Readers never
 * fail: a wrong type, a missing name or an expired weak node gives a default or undefined value.
 * Conversion to Qt types walks the node graph with a VariantWriter that remembers finished nodes,
 * and conversion back builds fresh nodes by recursion.
 */
#include "Value.h"

#include "RemoteClass.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <limits>

namespace amf {

namespace {

// Bounds the recursion in both directions: depth 256 is still converted, depth 257 becomes null.
constexpr int MaxVariantDepth = 256;
// The signed 29-bit range of AMF 3 integers, -268435456 to 268435455. A whole number outside it
// has to travel as a Double.
constexpr qint32 IntegerMin = -(1 << 28);
constexpr qint32 IntegerMax = (1 << 28) - 1;

Type vectorType(const Vector &v)
{
    switch (v.kind) {
    case Vector::Int:
        return Type::VectorInt;
    case Vector::UInt:
        return Type::VectorUInt;
    case Vector::Double:
        return Type::VectorDouble;
    case Vector::Object:
        break;
    }
    return Type::VectorObject;
}

bool isVector(Type t)
{
    return t == Type::VectorInt || t == Type::VectorUInt || t == Type::VectorDouble ||
           t == Type::VectorObject;
}

// Converts each shared node once (Qt's containers share the copies), so references cannot
// blow a small input up; a node met again inside itself becomes null.
class VariantWriter
{
public:
    // Scalars, dates and byte arrays return early and are not remembered. For the other nodes
    // m_done is asked before m_open: a finished node gives its earlier result, and a node still
    // being converted gives null, which ends a cycle. The node is marked open before its content
    // is visited, so that a reference from inside finds the mark.
    QVariant convert(const Value &v, int depth)
    {
        if (depth > MaxVariantDepth)
            return {};
        switch (v.type()) {
        case Type::Undefined:
        case Type::Null:
            return {};
        case Type::Boolean:
            return v.toBool();
        case Type::Integer:
            return v.toInt();
        case Type::Double:
            return v.toDouble();
        case Type::String:
        case Type::Xml:
        case Type::XmlDocument:
            return v.toString();
        case Type::Date:
            return v.toDateTime();
        case Type::ByteArray:
            return v.toByteArray();
        default:
            break;
        }
        const std::shared_ptr<Complex> node = v.node();
        if (!node)
            return {};
        const auto found = m_done.constFind(node.get());
        if (found != m_done.cend())
            return found.value();
        if (m_open.contains(node.get()))
            return {};
        m_open.insert(node.get());
        QVariant out = convertNode(v, depth);
        m_open.remove(node.get());
        m_done.insert(node.get(), out);
        return out;
    }

private:
    QVariant convertNode(const Value &v, int depth)
    {
        // One associative entry turns the whole array into a map, with dense elements under their
        // index as text: the entry a=1 with dense [5, 6] gives {"0": 5, "1": 6, "a": 1}. Dense
        // elements go in last, so they win over an associative entry with the same name.
        if (const Array *a = v.array()) {
            if (a->associative.isEmpty())
                return list(a->dense, depth);
            QVariantMap map = members(a->associative, {}, depth);
            for (qsizetype i = 0; i < a->dense.size(); ++i)
                map.insert(QString::number(i), convert(a->dense[i], depth + 1));
            return map;
        }
        if (const Object *o = v.object()) {
            // Collections and proxies stand for their content.
            if (o->externalizable && o->members.size() == 1 &&
                (o->members[0].name == QLatin1String("source") ||
                 o->members[0].name == QLatin1String("object")))
                return convert(o->members[0].value, depth + 1);
            return members(o->members, o->dynamicMembers, depth);
        }
        if (const Vector *vec = v.vector())
            return list(vec->items, depth);
        if (const Dictionary *d = v.dictionary()) {
            QVariantMap map;
            // Map keys are text, so each key is converted and then read as a string. Keys with the
            // same text share one entry and the last one stays: Integer 1 and String "1" both end
            // up under "1".
            for (const auto &[key, value] : d->entries)
                map.insert(convert(key, depth + 1).toString(), convert(value, depth + 1));
            return map;
        }
        return {};
    }

    QVariantMap members(const QList<Member> &a, const QList<Member> &b, int depth)
    {
        QVariantMap map;
        for (const auto &m : a)
            map.insert(m.name, convert(m.value, depth + 1));
        // The second list is inserted after the first, so a dynamic member replaces a sealed one
        // of the same name in the map.
        for (const auto &m : b)
            map.insert(m.name, convert(m.value, depth + 1));
        return map;
    }

    QVariantList list(const QList<Value> &values, int depth)
    {
        QVariantList out;
        out.reserve(values.size());
        for (const auto &v : values)
            out.append(convert(v, depth + 1));
        return out;
    }

    // Keys are plain addresses, which stay unique because the tree being converted keeps its nodes
    // alive for the whole walk. A writer therefore serves a single conversion.
    QHash<const Complex *, QVariant> m_done;
    QSet<const Complex *> m_open;
};

Value fromVariantAt(const QVariant &v, int depth)
{
    if (depth > MaxVariantDepth || !v.isValid() || v.isNull())
        return Value::null();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // For example, 268435455 becomes an Integer, while 268435456 falls through to a Double.
        if (ok && n >= IntegerMin && n <= IntegerMax)
            return Value(int(n));
        return Value(v.toDouble());
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return Value(v.toString());
    case QMetaType::QByteArray:
        return Value::byteArray(v.toByteArray());
    case QMetaType::QDateTime:
        return Value::date(v.toDateTime());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        auto a = std::make_shared<Array>();
        const QVariantList list = v.toList();
        a->dense.reserve(list.size());
        for (const auto &item : list)
            a->dense.append(fromVariantAt(item, depth + 1));
        return Value(a);
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        auto o = std::make_shared<Object>();
        // A hash is turned into a map as well, so the members come out sorted by key whatever the
        // source: b and a are written as a, then b. The class name stays empty, which makes the
        // object anonymous.
        const QVariantMap map = v.toMap();
        o->members.reserve(map.size());
        for (auto it = map.begin(); it != map.end(); ++it)
            o->members.append({it.key(), fromVariantAt(it.value(), depth + 1)});
        return Value(o);
    }
    default:
        break;
    }
    // Other types that convert to a map but not to text go round once more as a map, which the
    // case above then takes. The depth stays the same because no level was entered. What is left
    // becomes its text, possibly empty.
    if (v.canConvert<QVariantMap>() && !v.canConvert<QString>())
        return fromVariantAt(v.toMap(), depth);
    return Value(v.toString());
}

} // namespace

// m_type is declared before m_data in the class, so the pointer is tested before it is moved away;
// keep that order. After the move only m_type can tell that it was null, and the variant is then
// reset so that a Null value holds no empty pointer.
Value::Value(std::shared_ptr<Object> o)
    : m_type(o ? Type::Object : Type::Null), m_data(std::shared_ptr<Complex>(std::move(o)))
{
    if (m_type == Type::Null)
        m_data = std::monostate();
}

Value::Value(std::shared_ptr<Array> a)
    : m_type(a ? Type::Array : Type::Null), m_data(std::shared_ptr<Complex>(std::move(a)))
{
    if (m_type == Type::Null)
        m_data = std::monostate();
}

Value::Value(std::shared_ptr<Dictionary> d)
    : m_type(Type::Dictionary), m_data(std::shared_ptr<Complex>(d))
{
    if (!d) {
        m_type = Type::Null;
        m_data = std::monostate();
    }
}

// The tag comes from the vector's kind at this moment; changing the kind afterwards does not
// update the Value.
Value::Value(std::shared_ptr<Vector> v) : m_type(Type::Null)
{
    if (v) {
        m_type = vectorType(*v);
        m_data = std::shared_ptr<Complex>(v);
    }
}

Value Value::null()
{
    Value v;
    v.m_type = Type::Null;
    return v;
}

// The time goes into a node, not inline, so that copies of the Value share one identity and can be
// recognised as the same date.
Value Value::date(double msSinceEpoch)
{
    auto node = std::make_shared<DateNode>();
    node->ms = msSinceEpoch;
    Value v;
    v.m_type = Type::Date;
    v.m_data = std::shared_ptr<Complex>(node);
    return v;
}

Value Value::date(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return null();
    return date(double(dateTime.toMSecsSinceEpoch()));
}

Value Value::byteArray(const QByteArray &bytes)
{
    auto node = std::make_shared<BytesNode>();
    node->bytes = bytes;
    Value v;
    v.m_type = Type::ByteArray;
    v.m_data = std::shared_ptr<Complex>(node);
    return v;
}

Value Value::xml(const QString &text)
{
    auto node = std::make_shared<XmlNode>();
    node->text = text;
    Value v;
    v.m_type = Type::Xml;
    v.m_data = std::shared_ptr<Complex>(node);
    return v;
}

Value Value::xmlDocument(const QString &text)
{
    // Both XML types use the same node class, so changing the tag is enough, and toString reads
    // either one.
    Value v = xml(text);
    v.m_type = Type::XmlDocument;
    return v;
}

// The type is taken on trust: the accessors cast by it without a runtime check, so a mismatched
// node would be read as the wrong class. A weak value does not keep its node alive; something else
// in the tree must own it.
Value Value::fromNode(Type type, const std::shared_ptr<Complex> &node, bool weak)
{
    Value v;
    if (!node)
        return null();
    v.m_type = type;
    if (weak)
        v.m_data = std::weak_ptr<Complex>(node);
    else
        v.m_data = node;
    return v;
}

bool Value::toBool() const
{
    if (const bool *b = std::get_if<bool>(&m_data))
        return *b;
    return false;
}

qint32 Value::toInt() const
{
    if (const qint32 *i = std::get_if<qint32>(&m_data))
        return *i;
    if (const double *d = std::get_if<double>(&m_data)) {
        if (!std::isfinite(*d))
            return 0;
        // Cut toward zero, then wrap into 32 bits as the records' whole-number fields do.
        const double cut = std::trunc(std::fmod(*d, 4294967296.0));
        // The remainder lies strictly between -4294967296 and 4294967296, so the step through
        // qint64 fits even for 1e300. Going through quint32 then wraps it: 4294967301.0 gives 5,
        // 4294967295.0 gives -1, and -1.9 is cut to -1.
        return qint32(quint32(qint64(cut)));
    }
    return 0;
}

double Value::toDouble() const
{
    if (const qint32 *i = std::get_if<qint32>(&m_data))
        return *i;
    if (const double *d = std::get_if<double>(&m_data))
        return *d;
    return 0;
}

// Numbers and booleans are not formatted: Integer 5 gives an empty string, not "5".
QString Value::toString() const
{
    if (const QString *s = std::get_if<QString>(&m_data))
        return *s;
    if (m_type == Type::Xml || m_type == Type::XmlDocument) {
        if (const auto *n = static_cast<const XmlNode *>(rawNode()))
            return n->text;
    }
    return {};
}

// Afterwards the Value is still a String, but its text must not be relied on. XML text is copied,
// since other values may share its node.
QString Value::takeString()
{
    if (QString *s = std::get_if<QString>(&m_data))
        return std::move(*s);
    return toString();
}

QByteArray Value::toByteArray() const
{
    if (m_type == Type::ByteArray) {
        if (const auto *n = static_cast<const BytesNode *>(rawNode()))
            return n->bytes;
    }
    return {};
}

double Value::dateMs() const
{
    if (m_type == Type::Date) {
        if (const auto *n = static_cast<const DateNode *>(rawNode()))
            return n->ms;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

QDateTime Value::toDateTime() const
{
    // Anything but a Date gives NaN here, so the finite check below also turns away values of
    // other types. A fraction of a millisecond is cut off.
    const double ms = dateMs();
    // QDateTime covers far more than any real date; reject what does not fit in 64 bits.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e15)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

// The returned share keeps the node alive for the caller, also when this value holds it weakly. An
// expired weak pointer gives null.
std::shared_ptr<Complex> Value::node() const
{
    if (const auto *p = std::get_if<std::shared_ptr<Complex>>(&m_data))
        return *p;
    if (const auto *w = std::get_if<std::weak_ptr<Complex>>(&m_data))
        return w->lock();
    return {};
}

// Takes no lasting share: the pointer is good only while the owning tree is held. Use node() when
// the result must outlive that tree.
Complex *Value::rawNode() const
{
    if (const auto *p = std::get_if<std::shared_ptr<Complex>>(&m_data))
        return p->get();
    // A back-reference: the tree that holds it owns the node.
    if (const auto *w = std::get_if<std::weak_ptr<Complex>>(&m_data))
        return w->lock().get();
    return nullptr;
}

const Object *Value::object() const
{
    // The type is checked first because static_cast does not check the class; the accessors below
    // follow the same pattern.
    return m_type == Type::Object ? static_cast<const Object *>(rawNode()) : nullptr;
}

std::shared_ptr<Object> Value::objectPtr() const
{
    if (m_type != Type::Object)
        return {};
    return std::static_pointer_cast<Object>(node());
}

const Array *Value::array() const
{
    return m_type == Type::Array ? static_cast<const Array *>(rawNode()) : nullptr;
}

std::shared_ptr<Array> Value::arrayPtr() const
{
    if (m_type != Type::Array)
        return {};
    return std::static_pointer_cast<Array>(node());
}

const Dictionary *Value::dictionary() const
{
    return m_type == Type::Dictionary ? static_cast<const Dictionary *>(rawNode()) : nullptr;
}

const Vector *Value::vector() const
{
    return isVector(m_type) ? static_cast<const Vector *>(rawNode()) : nullptr;
}

// An undefined result can be indexed again, so a chain of names through absent members ends in
// undefined without checks in between. Dense elements are not found by name; use at() for them.
Value Value::operator[](const QString &name) const
{
    if (const Object *o = object())
        return o->value(name);
    if (const Array *a = array()) {
        for (const auto &m : a->associative) {
            if (m.name == name)
                return m.value;
        }
    }
    return {};
}

Value Value::at(qsizetype index) const
{
    if (const Array *a = array())
        return index >= 0 && index < a->dense.size() ? a->dense[index] : Value();
    if (const Vector *v = vector())
        return index >= 0 && index < v->items.size() ? v->items[index] : Value();
    return {};
}

QList<Value> Value::list() const
{
    if (const Array *a = array())
        return a->dense;
    if (const Vector *v = vector())
        return v->items;
    if (const Object *o = object()) {
        // One level only: a collection may hold a reference to itself.
        if (o->externalizable && o->members.size() == 1) {
            // The content is asked for its list only when it is an array or a vector, which answer
            // in the first two branches, so the call goes no deeper than one step. A sole member
            // holding another object gives an empty list.
            const Value &content = o->members[0].value;
            if (content.isArray() || content.vector())
                return content.list();
        }
    }
    return {};
}

QVariant Value::toVariant() const
{
    return VariantWriter().convert(*this, 0);
}

Value Value::fromVariant(const QVariant &v)
{
    return fromVariantAt(v, 0);
}

// Sealed members are searched first, so they hide dynamic ones of the same name. The pointer leads
// into the member list and becomes invalid when that list changes.
const Member *Object::find(const QString &name) const
{
    for (const auto &m : members) {
        if (m.name == name)
            return &m;
    }
    for (const auto &m : dynamicMembers) {
        if (m.name == name)
            return &m;
    }
    return nullptr;
}

// An absent member and one that holds undefined look the same here; contains() tells them apart.
Value Object::value(const QString &name) const
{
    const Member *m = find(name);
    return m ? m->value : Value();
}

void Object::set(const QString &name, const Value &value)
{
    for (auto &m : members) {
        if (m.name == name) {
            m.value = value;
            return;
        }
    }
    // Dynamic members are not searched, so a name found just among them is added as a sealed
    // member, which find() then returns first. Otherwise the new member goes to the end, keeping
    // the order of the others.
    members.append({name, value});
}

// A record that overrides only readSlot still gets its text, wrapped as a String. The body is here
// and not in the header because wrapping needs the full Value class, which RemoteClass.h only
// declares.
void RemoteClass::readText(int slot, QString &&text)
{
    readSlot(slot, Value(std::move(text)));
}

} // namespace amf
