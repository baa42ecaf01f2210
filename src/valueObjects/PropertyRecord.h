#pragma once

#include "RemoteClass.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace amf {
class Value;
}

// A text field: none (std::nullopt) is distinct from the empty text.
using Text = std::optional<QString>;
// A date field: compared by the identity of the date object; none is nullptr.
using Date = std::shared_ptr<const QDateTime>;

enum class FieldType
{
    Text,
    Date,
    Whole,
    Real
};

// One field's value read by name: none (text or date) as std::monostate.
using FieldValue = std::variant<std::monostate, QString, Date, qint32, double>;

// What the six property records share: typed fields, reading by name, the write rules
// (a write is stored and notified only when it changes the field) and change notification.
class PropertyRecord : public amf::RemoteClass
{
public:
    using Observer = std::function<void(const PropertyRecord &record, const QString &field,
                                        const FieldValue &oldValue, const FieldValue &newValue)>;

    // Observers run inside the setter, before it returns, once per stored write.
    int subscribe(Observer observer);
    void unsubscribe(int id);

    virtual QStringList fieldNames() const = 0;
    virtual std::optional<FieldType> fieldType(const QString &name) const = 0;
    // The field's value; std::monostate also for a name that is no field.
    virtual FieldValue value(const QString &name) const = 0;
    // The same in Qt form: none as a null QVariant, dates as QDateTime.
    QVariant variant(const QString &name) const;

protected:
    PropertyRecord() = default;
    PropertyRecord(const PropertyRecord &) = delete;
    PropertyRecord &operator=(const PropertyRecord &) = delete;

    bool hasObservers() const { return !m_observers.isEmpty(); }
    void storeText(Text &field, const char *name, const Text &value);
    void storeText(Text &field, const char *name, Text &&value);
    void storeDate(Date &field, const char *name, const Date &value);
    void storeWhole(qint32 &field, const char *name, qint32 value);
    void storeReal(double &field, const char *name, double value, double epsilon);

    // Conversions of incoming AMF members into field values.
    static Text textFrom(const amf::Value &v);
    static Text textFrom(amf::Value &&v); // a String's text moved into the field
    static Text textFrom(QString &&s)
    {
        return s.isNull() ? QString(QLatin1String("")) : std::move(s);
    }
    static Date dateFrom(const amf::Value &v);
    static qint32 wholeFrom(const amf::Value &v);
    static double realFrom(const amf::Value &v);

private:
    void notify(const char *name, const FieldValue &oldValue, const FieldValue &newValue);

    QList<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
};
