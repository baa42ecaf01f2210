/*
 * Walks the field table in order, reads each field through a callback, drops empty values and
 * turns currency and date fields into text; other types keep the QVariant as read. The ReaDetails
 * overload only wraps the record's by-name reader and delegates to the general build. Turning a
 * finished row value into text is a separate step, valueText.
 */
#include "DetailRows.h"

#include "PropertyFields.h"
#include "ReaDetails.h"

#include <QLocale>

#include <cmath>

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

bool DetailRows::isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().isValid();
    if (isNumber(value)) {
        const double d = value.toDouble();
        return d == 0 || std::isnan(d);
    }
    return false;
}

QString DetailRows::formatCurrency(double amount)
{
    // Written out rather than the locale's currency format, whose negative
    // form differs between locale data versions.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString digits = us.toString(std::abs(amount), 'f', 2);
    // The sign is decided after rounding: -0.004 has the digits 0.00 and shows as $0.00, while
    // -1234.5 shows as -$1,234.50.
    const bool negative = amount < 0 && digits != QLatin1String("0.00");
    return (negative ? QStringLiteral("-$") : QStringLiteral("$")) + digits;
}

QString DetailRows::formatDate(const QDateTime &value)
{
    // Midnight UTC on 01/01/2020 would read 12/31/2019 in a zone west of UTC without this
    // conversion.
    return value.toUTC().toString(QStringLiteral("MM/dd/yyyy"));
}

QString DetailRows::valueText(const QVariant &value)
{
    // Reals go first because isNumber accepts them too, and toLongLong would lose the fraction of
    // 2.5.
    if (isReal(value))
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    if (isNumber(value))
        return QString::number(value.toLongLong());
    return value.toString();
}

QVariantList DetailRows::build(const FieldReader &read)
{
    QVariantList rows;
    for (const PropertyField &entry : PropertyFields()) {
        const QVariant value = read(entry.name);
        if (isEmptyValue(value))
            continue;
        QVariant shown = value;
        if (entry.type == QLatin1String("Currency"))
            shown = formatCurrency(value.toDouble());
        else if (entry.type == QLatin1String("Date"))
            shown = formatDate(value.toDateTime());
        rows.append(
            QVariantMap{{QStringLiteral("field"), entry.alias}, {QStringLiteral("value"), shown}});
    }
    return rows;
}

QVariantList DetailRows::build(const ReaDetails &details)
{
    // Capturing by reference is enough, since build calls the reader only before it returns.
    return build([&details](const QString &name) { return details.variant(name); });
}
