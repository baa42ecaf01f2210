#pragma once

#include "County.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

// The county's records in SQLite (through Qt SQL). Clients' where-clauses run only on the
// restricted connection: read-only, one statement, an authorizer that lets a statement read the
// one view it was given and nothing else, a bounded number of rows and a bounded run time.
class CountyDatabase
{
public:
    // Rows of one reply, each keyed by the record's member name (or the view's column name).
    struct Result
    {
        bool ok = false;
        QString error;
        QList<QVariantMap> rows;
    };

    static constexpr int MaxSearchRows = 1000;
    static constexpr const char *AccountsView = "ACCOUNTS_V";
    static constexpr const char *ParcelsView = "PARCELS_V";

    explicit CountyDatabase(const County::Data &county);
    ~CountyDatabase();
    CountyDatabase(const CountyDatabase &) = delete;
    CountyDatabase &operator=(const CountyDatabase &) = delete;

    bool isOpen() const { return m_open; }
    QString errorString() const { return m_error; }

    // SELECT … FROM ACCOUNTS_V A WHERE <whereClause> ORDER BY <sortField>; rows keyed as the
    // members of ReaAccount. A refused or failing clause gives ok = false and the reason.
    Result searchAccounts(const QString &whereClause, const QString &sortField);
    // OBJECTIDs of the parcels matching a where-clause on PARCELS_V (the parcel layer's query),
    // all of them: the layer counts them and pages its features itself.
    Result parcelIds(const QString &whereClause);

    // The server's own lookups, with bound values.
    QList<QVariantMap> details(const QString &reid);
    QList<QVariantMap> deeds(const QString &reid);
    QList<QVariantMap> photos(const QString &reid);
    QList<QVariantMap> cityAddresses(const QString &pin);
    QList<QVariantMap> countyAddresses(const QString &reid);

    static QStringList accountsViewColumns();
    static QStringList parcelsViewColumns();

private:
    bool build(const County::Data &county);
    // `table`: the one table under `view`; at most `maxRows` rows.
    Result runRestricted(const QString &view, const QString &table, const QString &columns,
                         const QString &whereClause, const QString &orderBy,
                         const QStringList &names, int maxRows);
    QList<QVariantMap> lookup(const QString &sql, const QString &value, const QStringList &names);

    QTemporaryDir m_dir;
    QString m_path;
    QString m_internalName;   // read-only, for the server's own statements
    QString m_restrictedName; // read-only, with the authorizer, for clients' clauses
    bool m_open = false;
    int m_parcelCount = 0;
    QString m_error;
    struct Guard;
    std::unique_ptr<Guard> m_guard;
};
