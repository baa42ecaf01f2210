/*
 * Carries out the writes, change notices and value conversions behind the records' setters. A
 * store function first compares, then replaces the field, and only then calls notify, so an
 * observer that reads the record sees the new value. The conversion functions turn AMF values of
 * differing types into the four field types, with a fixed fallback where a value does not fit.
 */
#include "PropertyRecord.h"

#include "Value.h"

#include <cmath>
#include <limits>

namespace {

FieldValue fromText(const Text &t)
{
    return t ? FieldValue(*t) : FieldValue();
}

FieldValue fromDate(const Date &d)
{
    return d ? FieldValue(d) : FieldValue();
}

} // namespace

int PropertyRecord::subscribe(Observer observer)
{
    // Ids count up and are not reused after an unsubscribe, so an old id cannot remove a later
    // observer.
    const int id = m_nextObserver++;
    m_observers.append({id, std::move(observer)});
    return id;
}

void PropertyRecord::unsubscribe(int id)
{
    m_observers.removeIf([id](const auto &entry) { return entry.first == id; });
}

QVariant PropertyRecord::variant(const QString &name) const
{
    const FieldValue v = value(name);
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    // Dereferences twice, so the Date inside must not be nullptr; a missing date has to arrive as
    // std::monostate.
    if (const auto *d = std::get_if<Date>(&v))
        return **d;
    if (const auto *i = std::get_if<qint32>(&v))
        return *i;
    if (const auto *r = std::get_if<double>(&v))
        return *r;
    return {};
}

void PropertyRecord::notify(const char *name, const FieldValue &oldValue,
                            const FieldValue &newValue)
{
    if (m_observers.isEmpty())
        return;
    const QString field = QString::fromLatin1(name);
    // A copy: an observer may unsubscribe while being told.
    const auto observers = m_observers;
    // Since the loop runs over the copy, an observer removed during this round is still called
    // once more in it.
    for (const auto &entry : observers)
        entry.second(*this, field, oldValue, newValue);
}

void PropertyRecord::storeText(Text &field, const char *name, const Text &value)
{
    storeText(field, name, Text(value));
}

void PropertyRecord::storeText(Text &field, const char *name, Text &&value)
{
    if (field == value)
        return;
    // With nobody listening, the old and new values need not be wrapped for a notice.
    if (m_observers.isEmpty()) {
        field = std::move(value);
        return;
    }
    const Text old = std::exchange(field, std::move(value));
    notify(name, fromText(old), fromText(field));
}

void PropertyRecord::storeDate(Date &field, const char *name, const Date &value)
{
    if (field == value) // the same object, or both none
        return;
    if (m_observers.isEmpty()) {
        field = value;
        return;
    }
    const Date old = std::exchange(field, value);
    notify(name, fromDate(old), fromDate(field));
}

void PropertyRecord::storeWhole(qint32 &field, const char *name, qint32 value)
{
    if (field == value)
        return;
    const qint32 old = std::exchange(field, value);
    notify(name, old, field);
}

void PropertyRecord::storeReal(double &field, const char *name, double value, double epsilon)
{
    // Strictly greater: NaN never passes, so a real field never holds NaN.
    if (!(std::fabs(field - value) > epsilon))
        return;
    const double old = std::exchange(field, value);
    notify(name, old, field);
}

Text PropertyRecord::textFrom(const amf::Value &v)
{
    switch (v.type()) {
    case amf::Type::String: {
        const QString s = v.toString();
        // A null QString becomes an empty text, so a received string never turns into none.
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    case amf::Type::Integer:
        return QString::number(v.toInt());
    case amf::Type::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case amf::Type::Boolean:
        return QString::fromLatin1(v.toBool() ? "true" : "false");
    case amf::Type::Xml:
    case amf::Type::XmlDocument:
        return v.toString();
    default:
        return std::nullopt;
    }
}

Text PropertyRecord::textFrom(amf::Value &&v)
{
    if (v.type() != amf::Type::String)
        return textFrom(std::as_const(v));
    return textFrom(v.takeString());
}

Date PropertyRecord::dateFrom(const amf::Value &v)
{
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        return nullptr;
    // Makes a new object on each call, so storing the same moment again counts as a change in
    // storeDate.
    return std::make_shared<const QDateTime>(dt);
}

qint32 PropertyRecord::wholeFrom(const amf::Value &v)
{
    switch (v.type()) {
    case amf::Type::Integer:
    case amf::Type::Double:
        return v.toInt(); // cut toward zero, wrapped into 32 bits; NaN and infinities 0
    case amf::Type::Boolean:
        return v.toBool() ? 1 : 0;
    case amf::Type::String: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Text is read as a real number first: " 12.9 " gives 12, and text that is no number gives
        // 0.
        return ok ? amf::Value(d).toInt() : 0;
    }
    default:
        return 0;
    }
}

double PropertyRecord::realFrom(const amf::Value &v)
{
    switch (v.type()) {
    case amf::Type::Integer:
    case amf::Type::Double:
        return v.toDouble();
    case amf::Type::Boolean:
        return v.toBool() ? 1 : 0;
    case amf::Type::String: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // NaN marks unreadable text. storeReal ignores it, so the field keeps its old value,
        // whereas the default case below yields a real 0.
        return ok ? d : std::numeric_limits<double>::quiet_NaN();
    }
    default:
        return 0;
    }
}
