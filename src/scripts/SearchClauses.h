#pragma once

#include <QString>

// One account search: the three texts of SearchRealEstateAccounts.
struct AccountSearch
{
    QString whereClause;
    QString sortField;
    QString searchType;
};

// Builds the account searches of the search form. Every text from the user or
// the map enters as a quoted literal with its single quotes doubled.
class SearchClauses
{
public:
    static QString quoted(const QString &text);

    // Street alone compares FULL_STREET_NAME as typed; with a house number the
    // number's digits and the street name assembled from its columns, in upper
    // case. A house number without any digit counts as none.
    static AccountSearch address(const QString &houseNumber, const QString &street);
    static AccountSearch owner(const QString &owner);
    static AccountSearch pin(const QString &pin);
    static AccountSearch reid(const QString &reid);
};
