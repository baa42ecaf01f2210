// The attribute templates of the service catalogue: placeholders "[Field]" or
// "[Field.upper()]" filled from one feature's attributes, and the development-plan links.
#include "ServicesView.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kUpper = QStringLiteral("upper");
const QString kLower = QStringLiteral("lower");
const QString kProper = QStringLiteral("proper");
const QString kDevPlans = QStringLiteral("DevelopmentPlansReview");

// A value as the template inserts it: numbers in their decimal form, missing and null empty.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

// CASE_YEAR as a whole number; anything that is not a number counts as 0.
qint64 yearOf(const QVariant &value)
{
    bool ok = false;
    const double year = value.toDouble(&ok);
    // Beyond this no year is meant, and the cut to a whole number would overflow.
    if (!ok || !std::isfinite(year) || std::abs(year) > 1e15)
        return 0;
    return qint64(std::trunc(year));
}

// The modifier as written after the field name: any one character (the point, in a
// well-formed placeholder), the name and "()", in any letter case.
const QRegularExpression &modifierPattern(const QString &fieldCase)
{
    static const auto make = [](const QString &name) {
        return QRegularExpression(QStringLiteral(".") + name + QStringLiteral("\\(\\)"),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption);
    };
    static const QRegularExpression upper = make(kUpper);
    static const QRegularExpression lower = make(kLower);
    static const QRegularExpression proper = make(kProper);
    return fieldCase == kUpper ? upper : fieldCase == kLower ? lower : proper;
}

} // namespace

QString ServicesView::getLabel(const QString &tpl, const QVariantMap &attributes)
{
    QString text = tpl;
    const qsizetype passes = tpl.count(QLatin1Char('['));
    // Each pass looks for the next placeholder after the value inserted last, so that a value
    // holding brackets is inserted as plain text and never read as a placeholder.
    qsizetype from = 0;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        // An unclosed placeholder runs to the end of the text.
        const qsizetype tokenEnd = close < 0 ? text.size() : close;
        QString token = text.mid(open + 1, tokenEnd - open - 1);
        const QString fieldCase = getFieldCase(token);
        if (!fieldCase.isEmpty()) {
            const QRegularExpressionMatch m = modifierPattern(fieldCase).match(token);
            if (m.hasMatch())
                token.remove(m.capturedStart(), m.capturedLength());
        }
        const QString value = changeValueCase(valueText(attributes.value(token)), fieldCase);
        if (value.isEmpty() || value == QLatin1String("null"))
            return {};
        const qsizetype placeholderEnd = close < 0 ? text.size() : close + 1;
        text.replace(open, placeholderEnd - open, value);
        from = open + value.size();
    }
    if (text.contains(kDevPlans)) {
        text = setDevPlanUrl(text, valueText(attributes.value(QStringLiteral("CASE"))),
                             yearOf(attributes.value(QStringLiteral("CASE_YEAR"))));
    }
    return text;
}

QString ServicesView::getFieldCase(const QString &token)
{
    const QString lower = token.toLower();
    if (lower.contains(QLatin1String(".upper()")))
        return kUpper;
    if (lower.contains(QLatin1String(".lower()")))
        return kLower;
    if (lower.contains(QLatin1String(".proper()")))
        return kProper;
    return {};
}

QString ServicesView::changeValueCase(const QString &value, const QString &fieldCase)
{
    if (value.isEmpty())
        return {};
    if (fieldCase == kUpper)
        return value.toUpper();
    if (fieldCase == kLower)
        return value.toLower();
    if (fieldCase == kProper)
        return capitalizeWords(value.toLower());
    return value;
}

QString ServicesView::capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString ServicesView::capitalizeWords(const QString &text)
{
    // Only the blank separates words; runs of blanks stay as they are.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString &word : words)
        word = capitalize(word);
    return words.join(QLatin1Char(' '));
}

QString ServicesView::setDevPlanUrl(const QString &text, const QString &caseNumber, qint64 year)
{
    const QString yearText = QString::number(year);
    QString url = text + yearText + QLatin1Char('/');
    if (year >= 2010)
        url += QStringLiteral("PlansSubmittalMapsByType/");
    else if (year >= 2004)
        url += QStringLiteral("PlanSubmittalMapsByType/");
    else
        return {}; // no documents before 2004
    if (!caseNumber.contains(QLatin1Char('-')))
        return {};
    const QStringList parts = caseNumber.split(QLatin1Char('-'));
    const QString &code = parts.at(0);
    const QString &number = parts.at(1);
    url += getFolderName(code) + QLatin1Char('/') + code + QLatin1Char('-');
    url += QString(std::abs(number.size() - 3), QLatin1Char('0')) + number + QLatin1Char('-');
    url += yearText.mid(2, 2) + QStringLiteral(".pdf");
    return url;
}

QString ServicesView::getFolderName(const QString &code)
{
    static const QHash<QString, QString> folders = {
        {QStringLiteral("GH"), QStringLiteral("GroupHousing")},
        {QStringLiteral("MP"), QStringLiteral("MasterPlan")},
        {QStringLiteral("S"), QStringLiteral("Subdivision")},
        {QStringLiteral("SP"), QStringLiteral("SitePlan")},
        {QStringLiteral("SU"), QStringLiteral("SpecialUse")}};
    return folders.value(code);
}
