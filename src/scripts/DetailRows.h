#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class ReaDetails;

// Turns one account's details into the rows of the details screen:
// {field: label, value: shown value}, in the order of PropertyFields.
class DetailRows
{
public:
    // Reads a field of the record by its name (the record's own by-name reader).
    using FieldReader = std::function<QVariant(const QString &name)>;

    static QVariantList build(const FieldReader &read);
    static QVariantList build(const ReaDetails &details);

    // none, the empty text, 0 and NaN give no row; everything else does.
    static bool isEmptyValue(const QVariant &value);

    static QString formatCurrency(double amount);
    // The date's UTC calendar fields, whatever the device's time zone.
    static QString formatDate(const QDateTime &value);
    // A row value as the row shows it: texts unchanged, whole numbers as
    // their digits, reals as the shortest decimal that reads back the same.
    static QString valueText(const QVariant &value);
};
