/*
 * Turns each kind of search into a where clause, a sort field and a search type, in the order
 * PropertyService::SearchRealEstateAccounts takes them.
 */
#include "SearchClauses.h"

QString SearchClauses::quoted(const QString &text)
{
    QString escaped = text;
    // ST JOHN'S becomes 'ST JOHN''S', so the apostrophe does not end the literal.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

AccountSearch SearchClauses::address(const QString &houseNumber, const QString &street)
{
    QString digits;
    // The number enters the clause without quotes, so only ASCII digits may pass: 12-B4 becomes
    // 124.
    for (const QChar c : houseNumber) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    QString where;
    // In the second form the nested TRIMs remove the spaces left by blank columns: with no prefix
    // or suffix, MAIN and ST compare as MAIN ST.
    if (digits.isEmpty()) {
        where = QStringLiteral("FULL_STREET_NAME = ") + quoted(street);
    } else {
        where = QStringLiteral("A.ST_NUM = ") + digits +
                QStringLiteral(" AND TRIM(TRIM(TRIM(A.DIR_PREFIX || ' ' || A.ST_NAME) || ' ' || "
                               "A.ST_TYPE) || ' ' || A.DIR_SUFFIX) = ") +
                quoted(street.toUpper());
    }
    return {where, QStringLiteral("SITE_ADDRESS"), QStringLiteral("Address")};
}

AccountSearch SearchClauses::owner(const QString &owner)
{
    // The % goes on before quoting, so it lies inside the literal and matches any ending.
    return {QStringLiteral("OWNER LIKE ") + quoted(owner.toUpper() + QLatin1Char('%')),
            QStringLiteral("OWNER"), QStringLiteral("Owner")};
}

AccountSearch SearchClauses::pin(const QString &pin)
{
    return {QStringLiteral("PIN_NUM = ") + quoted(pin), QStringLiteral("PIN_NUM"),
            QStringLiteral("PIN")};
}

AccountSearch SearchClauses::reid(const QString &reid)
{
    return {QStringLiteral("REID = ") + quoted(reid), QStringLiteral("REID"),
            QStringLiteral("REID")};
}
