/*
 * Helpers for testing decoded AMF values against expected JSON. wire and readFile supply the input
 * bytes, toJson turns a decoded value into JSON, and sameJson walks that result alongside the
 * expected tree. Keys such as "$date", "$bytes" and "$class" carry what JSON has no type for. Of
 * these only "$date" gets its own comparison; the others are compared like ordinary members.
 */
#pragma once

#include "Value.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>

namespace amftest {

// Bytes from hex pairs, with "quoted" runs taken as UTF-8 text: R"(06 07 "abc")".
inline QByteArray wire(const char *text)
{
    // The sample above yields five bytes: 06 07 61 62 63.
    QByteArray out;
    const QByteArray s(text);
    for (qsizetype i = 0; i < s.size();) {
        const char c = s[i];
        if (c == ' ' || c == '\n') {
            ++i;
        } else if (c == '"') {
            // The run ends at the next quote and has no escape, so a quote byte itself is written
            // as the hex pair 22. Blanks inside the run are kept.
            const qsizetype end = s.indexOf('"', i + 1);
            out += s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            // The two digits of a pair must stand together, since exactly two characters are
            // consumed.
            out.append(char(s.mid(i, 2).toInt(nullptr, 16)));
            i += 2;
        }
    }
    return out;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The decoded form the broker fixtures' expected.json uses.
inline QJsonValue toJson(const amf::Value &v, int depth = 0)
{
    using amf::Type;
    // Bounds the recursion, which a value containing itself would otherwise never end. The marker
    // text then shows up as a difference in the comparison.
    if (depth > 64)
        return QStringLiteral("<too deep>");
    switch (v.type()) {
    case Type::Undefined:
    case Type::Null:
        return QJsonValue::Null;
    case Type::Boolean:
        return v.toBool();
    case Type::Integer:
        // Kept as an integer rather than a double, because sameJson tells the two apart.
        return qint64(v.toInt());
    case Type::Double:
        return v.toDouble();
    case Type::String:
    case Type::Xml:
    case Type::XmlDocument:
        return v.toString();
    case Type::Date:
        return QJsonObject{{"$date", v.toDateTime().toString(Qt::ISODateWithMs)}};
    case Type::ByteArray:
        return QJsonObject{{"$bytes", QString::fromLatin1(v.toByteArray().toHex())}};
    case Type::Object: {
        QJsonObject o;
        const amf::Object *obj = v.object();
        // An object without a class name gets no "$class" member at all, so the expected JSON must
        // omit it too.
        if (!obj->className.isEmpty())
            o.insert("$class", obj->className);
        for (const auto &m : obj->members)
            o.insert(m.name, toJson(m.value, depth + 1));
        // Inserted second, so a dynamic member replaces a declared one of the same name.
        for (const auto &m : obj->dynamicMembers)
            o.insert(m.name, toJson(m.value, depth + 1));
        return o;
    }
    // Every type without a case above is read through its list of items.
    default: {
        QJsonArray a;
        for (const auto &item : v.list())
            a.append(toJson(item, depth + 1));
        return a;
    }
    }
}

// Compares decoded JSON with expected JSON: whole and real numbers kept apart, dates by instant.
inline bool sameJson(const QJsonValue &got, const QJsonValue &want, const QString &path,
                     QString *why)
{
    // Tested before the general object branch, which would compare the date texts. By instant,
    // 12:00Z equals 14:00+02:00.
    if (want.isObject() && want.toObject().contains("$date")) {
        const auto wantMs =
            QDateTime::fromString(want["$date"].toString(), Qt::ISODate).toMSecsSinceEpoch();
        const auto gotMs =
            QDateTime::fromString(got["$date"].toString(), Qt::ISODateWithMs).toMSecsSinceEpoch();
        if (wantMs != gotMs) {
            *why = path + ": date differs";
            return false;
        }
        return true;
    }
    if (got.type() != want.type()) {
        *why = path + ": type differs";
        return false;
    }
    if (want.isDouble()) {
        // JSON has a single number type, so the type check above passes for both kinds; the
        // variant's type shows whether the number is held as an integer.
        const bool wantWhole = want.toVariant().typeId() == QMetaType::LongLong;
        const bool gotWhole = got.toVariant().typeId() == QMetaType::LongLong;
        if (wantWhole != gotWhole || got.toDouble() != want.toDouble()) {
            *why = path + QStringLiteral(": %1 instead of %2")
                              .arg(got.toVariant().toString(), want.toVariant().toString());
            return false;
        }
        return true;
    }
    if (want.isObject()) {
        const QJsonObject g = got.toObject(), w = want.toObject();
        // keys() comes sorted, so member order does not matter, while a missing or extra member
        // fails here. The loop below can then look up each name in both objects.
        if (g.keys() != w.keys()) {
            *why = path + ": members " + g.keys().join(',') + " instead of " + w.keys().join(',');
            return false;
        }
        for (auto it = w.begin(); it != w.end(); ++it) {
            // The path grows on the way down, as in "root.items[2].name", and the first difference
            // ends the walk, so the message names the innermost place.
            if (!sameJson(g.value(it.key()), it.value(), path + '.' + it.key(), why))
                return false;
        }
        return true;
    }
    if (want.isArray()) {
        const QJsonArray g = got.toArray(), w = want.toArray();
        if (g.size() != w.size()) {
            *why = path + ": length differs";
            return false;
        }
        for (qsizetype i = 0; i < w.size(); ++i) {
            if (!sameJson(g[i], w[i], path + '[' + QString::number(i) + ']', why))
                return false;
        }
        return true;
    }
    // Only null, booleans and strings are left by now, and plain equality is enough for them.
    if (got != want) {
        *why =
            path + ": " + got.toVariant().toString() + " instead of " + want.toVariant().toString();
        return false;
    }
    return true;
}

} // namespace amftest
