#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <variant>

namespace amf {

class RemoteClass;
struct Object;
struct Array;
struct Dictionary;
struct Vector;

// One decoded AMF value (AMF 0 values map onto the same types). Complex values are shared
// nodes: a reference on the wire decodes to the same node, and the encoder writes a node it
// has already written as a reference.
enum class Type
{
    Undefined,
    Null,
    Boolean,
    Integer,
    Double,
    String,
    XmlDocument,
    Date,
    Array,
    Object,
    Xml,
    ByteArray,
    VectorInt,
    VectorUInt,
    VectorDouble,
    VectorObject,
    Dictionary
};

// Base of every node that sits in the AMF 3 object table.
struct Complex
{
    virtual ~Complex() = default;
};

// The allocation that holds nodes many to one (see RecordNodePool): a node in it gives out
// shares of the whole.
class NodeOwner
{
public:
    virtual std::shared_ptr<const void> share() const = 0;

protected:
    ~NodeOwner() = default;
};

class Value
{
public:
    Value() = default; // undefined
    Value(bool b) : m_type(Type::Boolean), m_data(b) {}
    Value(int i) : m_type(Type::Integer), m_data(qint32(i)) {}
    Value(double d) : m_type(Type::Double), m_data(d) {}
    Value(const QString &s) : m_type(Type::String), m_data(s) {}
    Value(QString &&s) : m_type(Type::String), m_data(std::move(s)) {}
    Value(const char *s) : Value(QString::fromUtf8(s)) {}
    Value(std::shared_ptr<Object> o);
    Value(std::shared_ptr<Array> a);
    Value(std::shared_ptr<Dictionary> d);
    Value(std::shared_ptr<Vector> v); // type from the vector's kind

    static Value null();
    static Value date(double msSinceEpoch);
    static Value date(const QDateTime &dateTime);
    static Value byteArray(const QByteArray &bytes);
    static Value xml(const QString &text);         // E4X XML (AMF 3 marker 0B)
    static Value xmlDocument(const QString &text); // legacy XMLDocument
    // A value of a node whose class matches the type (Object for Type::Object, DateNode for
    // Type::Date, ...). A node referenced from inside itself is held weakly to avoid a cycle.
    static Value fromNode(Type type, const std::shared_ptr<Complex> &node, bool weak = false);

    Type type() const { return m_type; }
    bool isUndefined() const { return m_type == Type::Undefined; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNullish() const { return m_type == Type::Undefined || m_type == Type::Null; }
    bool isNumber() const { return m_type == Type::Integer || m_type == Type::Double; }
    bool isString() const { return m_type == Type::String; }
    bool isObject() const { return m_type == Type::Object; }
    bool isArray() const { return m_type == Type::Array; }

    bool toBool() const;
    qint32 toInt() const;     // Integer as is, Double cut toward zero; else 0
    double toDouble() const;  // Integer or Double; else 0
    QString toString() const; // String, XML texts; else empty
    QString takeString();     // as toString(), moving the text of a String out
    QByteArray toByteArray() const;
    double dateMs() const; // NaN unless a Date
    QDateTime toDateTime() const;

    const Object *object() const;
    const Array *array() const;
    const Dictionary *dictionary() const;
    const Vector *vector() const;
    std::shared_ptr<Object> objectPtr() const;
    std::shared_ptr<Array> arrayPtr() const;
    std::shared_ptr<Complex> node() const;

    // Member of an object (sealed or dynamic) or associative entry of an array; undefined if
    // absent.
    Value operator[](const QString &name) const;
    Value operator[](const char *name) const { return (*this)[QString::fromLatin1(name)]; }
    // Dense element of an array or element of a vector; undefined if out of range.
    Value at(qsizetype index) const;
    // Dense elements of an array, of a vector, or of the source of an ArrayCollection.
    QList<Value> list() const;

    // Plain Qt form: objects and associative arrays as QVariantMap, lists as QVariantList,
    // dates as QDateTime (UTC), null/undefined as a null QVariant. A node shared by
    // references is converted once; one that contains itself, or nesting beyond 256, is null.
    QVariant toVariant() const;
    // The reverse, for building replies: maps become anonymous sealed objects, lists dense
    // arrays, whole numbers that fit AMF 3 integers become integers.
    static Value fromVariant(const QVariant &v);

private:
    Complex *rawNode() const;

    Type m_type = Type::Undefined;
    std::variant<std::monostate, bool, qint32, double, QString, std::shared_ptr<Complex>,
                 std::weak_ptr<Complex>>
        m_data;
};

struct Member
{
    QString name;
    Value value;
};

struct Object : Complex
{
    QString className; // empty: anonymous
    bool dynamic = false;
    bool externalizable = false;
    QList<Member> members; // sealed members, in traits order (or an externalizable's content)
    QList<Member> dynamicMembers; // only when dynamic

    Object() = default;
    explicit Object(const QString &cls, QList<Member> sealed = {})
        : className(cls), members(std::move(sealed))
    {}
    const Member *find(const QString &name) const;
    Value value(const QString &name) const;
    bool contains(const QString &name) const { return find(name) != nullptr; }
    // Sets a sealed member, replacing one of the same name.
    void set(const QString &name, const Value &value);

    // The typed record made through the class-alias registry, or null. A record decoded
    // straight from the wire lives in the same allocation as its node and has no members.
    std::shared_ptr<RemoteClass> instance() const
    {
        if (m_record.held)
            return m_record.held;
        return m_record.owner
                   ? std::shared_ptr<RemoteClass>(m_record.owner->share(), m_record.pointer)
                   : nullptr;
    }
    // The same without taking a share, for as long as the node is held.
    RemoteClass *instancePointer() const { return m_record.pointer; }
    void setInstance(std::shared_ptr<RemoteClass> record)
    {
        m_record.held = std::move(record);
        m_record.owner = nullptr;
        m_record.pointer = m_record.held.get();
    }
    // A record that lives with this node in an allocation of `owner`'s, which outlives both.
    void setInstanceInside(RemoteClass *record, const NodeOwner *owner)
    {
        m_record.held.reset();
        m_record.owner = owner;
        m_record.pointer = record;
    }
    bool livesInOwner() const { return m_record.owner != nullptr; }
    // A share of this node, when it lives in an owner's allocation (see setInstanceInside).
    std::shared_ptr<Object> sharedFromOwner() const
    {
        return m_record.owner
                   ? std::shared_ptr<Object>(m_record.owner->share(), const_cast<Object *>(this))
                   : nullptr;
    }

private:
    // The owner is a plain pointer, no counting per node; a copy of the node lives elsewhere,
    // so it holds a share of the record instead.
    struct Instance
    {
        std::shared_ptr<RemoteClass> held;
        const NodeOwner *owner = nullptr;
        RemoteClass *pointer = nullptr;

        Instance() = default;
        Instance(const Instance &other)
            : held(other.owner ? std::shared_ptr<RemoteClass>(other.owner->share(), other.pointer)
                               : other.held),
              pointer(other.pointer)
        {}
        Instance &operator=(const Instance &other)
        {
            Instance copy(other);
            held = std::move(copy.held);
            owner = nullptr;
            pointer = copy.pointer;
            return *this;
        }
    };
    Instance m_record;
};

struct Array : Complex
{
    QList<Member> associative;
    QList<Value> dense;
    Array() = default;
    explicit Array(QList<Value> items) : dense(std::move(items)) {}
};

struct Dictionary : Complex
{
    bool weakKeys = false;
    QList<std::pair<Value, Value>> entries;
};

struct Vector : Complex
{
    enum Kind
    {
        Int,
        UInt,
        Double,
        Object
    };
    Kind kind = Object;
    bool fixed = false;
    QString typeName;   // Vector.<Object> only
    QList<Value> items; // Integer for Int, Double for UInt and Double, any for Object
};

struct DateNode : Complex
{
    double ms = 0;
};

struct BytesNode : Complex
{
    QByteArray bytes;
};

struct XmlNode : Complex
{
    QString text;
};

} // namespace amf

Q_DECLARE_METATYPE(amf::Value)
