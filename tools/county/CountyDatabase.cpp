/*
 * Loads the generated county into a temporary SQLite file and answers queries from it. The
 * constructor runs the whole load: a writer connection creates the tables, fills them, adds
 * indexes and views and closes, and then two read-only connections open the finished file.
 * Clients' where-clauses go through runRestricted() on one of them, where SQLite calls back into
 * Guard while it compiles and runs the statement. The lookups by account or PIN go through
 * lookup() on the other, which has no Guard. Guard holds the state of a single statement and is
 * set anew for each run, so two restricted queries must not overlap.
 */
#include "CountyDatabase.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <sqlite3.h>

#include <memory>
#include <variant>

namespace {

// Qt registers connections by name for the whole process, so each database takes a fresh number to
// keep its names from replacing those of another instance.
QAtomicInt connectionCounter;

// Tells fromColumn() which type a reply value must have. SQLite has no date type, so a Date is
// stored as an integer and only this tag sets it apart from an Int.
enum class Kind
{
    Text,
    Int,
    Real,
    Date
};
struct Column
{
    // The key in the reply row. It need not resemble the column: "pin" here is read from
    // DETAILS_PIN, while searchAccounts() fills its own "pin" from PIN_NUM.
    const char *member;
    const char *column;
    Kind kind;
};

// ReaDetails members and the county's column names (the gis names of the details screen's table).
const Column DetailsColumns[] = {
    {"deedBook", "DEED_BOOK", Kind::Text},
    {"township", "TOWNSHIP_DECODE", Kind::Text},
    {"yearBuilt", "YEAR_BUILT", Kind::Int},
    {"oldParcel", "OLD_PARCEL_NUMBER", Kind::Text},
    {"typeUse", "TYPE_USE_DECODE", Kind::Text},
    {"city", "CITY_DECODE", Kind::Text},
    {"propDesc", "PROPDESC", Kind::Text},
    {"saleDate", "SALE_DATE", Kind::Date},
    {"designStyle", "DESIGN_STYLE_DECODE", Kind::Text},
    {"totalVal", "TOTAL_VALUE_ASSD", Kind::Real},
    {"bldgVal", "BLDG_VAL", Kind::Int},
    {"deedAcres", "DEED_ACRES", Kind::Real},
    {"heatArea", "HEATEDAREA", Kind::Int},
    {"landVal", "LAND_VAL", Kind::Real},
    {"deedDate", "DEED_DATE", Kind::Date},
    {"siteAddress", "SITE_ADDRESS", Kind::Text},
    {"mapName", "MAP_NAME", Kind::Text},
    {"mailAddress2", "ADDR2", Kind::Text},
    {"landClass", "LAND_CLASS_DECODE", Kind::Text},
    {"mailAddress1", "ADDR1", Kind::Text},
    {"billClass", "BILLING_CLASS_DECODE", Kind::Text},
    {"pin", "DETAILS_PIN", Kind::Text},
    {"reid", "REID", Kind::Text},
    {"mailAddress3", "ADDR3", Kind::Text},
    {"owner", "OWNER", Kind::Text},
    {"deedPage", "DEED_PAGE", Kind::Text},
    {"salePrice", "TOTSALPRICE", Kind::Int},
};

// The accounts table: each column and the field of the generated account it holds.
using AccountField =
    std::variant<QString County::Account::*, int County::Account::*, double County::Account::*,
                 std::optional<QDateTime> County::Account::*>;
struct AccountColumn
{
    const char *column;
    // A pointer to member whose alternative decides both the SQL type in sqlType() and how build()
    // binds the value.
    AccountField field;
    bool emptyForNull = false; // address parts: '' so that TRIM(A.X || ' ' || A.Y) works
};
using A = County::Account;
// The order here is the column order of the table and also the bind order of the INSERT, which
// names no columns. Both are made from this array, so a new entry needs no other change to be
// stored. SITE_ADDRESS is filled from address, and that one column serves both the search's
// "address" and the details' "siteAddress".
const AccountColumn AccountColumns[] = {
    {"REID", &A::reid},
    {"PIN_NUM", &A::pin},
    {"PIN_EXT", &A::pinExt},
    {"OWNER", &A::owner},
    {"SITE_ADDRESS", &A::address},
    {"COUNTY", &A::county},
    {"ST_NUM", &A::stNum},
    {"DIR_PREFIX", &A::dirPrefix, true},
    {"ST_NAME", &A::stName, true},
    {"ST_TYPE", &A::stType, true},
    {"DIR_SUFFIX", &A::dirSuffix, true},
    {"FULL_STREET_NAME", &A::fullStreetName},
    {"DEED_BOOK", &A::deedBook},
    {"TOWNSHIP_DECODE", &A::township},
    {"YEAR_BUILT", &A::yearBuilt},
    {"OLD_PARCEL_NUMBER", &A::oldParcel},
    {"TYPE_USE_DECODE", &A::typeUse},
    {"CITY_DECODE", &A::city},
    {"PROPDESC", &A::propDesc},
    {"SALE_DATE", &A::saleDate},
    {"DESIGN_STYLE_DECODE", &A::designStyle},
    {"TOTAL_VALUE_ASSD", &A::totalVal},
    {"BLDG_VAL", &A::bldgVal},
    {"DEED_ACRES", &A::deedAcres},
    {"HEATEDAREA", &A::heatArea},
    {"LAND_VAL", &A::landVal},
    {"DEED_DATE", &A::deedDate},
    {"MAP_NAME", &A::mapName},
    {"ADDR2", &A::mailAddress2},
    {"LAND_CLASS_DECODE", &A::landClass},
    {"ADDR1", &A::mailAddress1},
    {"BILLING_CLASS_DECODE", &A::billClass},
    {"DETAILS_PIN", &A::detailsPin},
    {"ADDR3", &A::mailAddress3},
    {"DEED_PAGE", &A::deedPage},
    {"TOTSALPRICE", &A::salePrice},
};

const char *sqlType(const AccountField &f)
{
    // The cases are positions in the AccountField variant: 0 is QString, 1 int, 2 double, 3 the
    // optional date. Reordering the variant would silently give columns the wrong type.
    switch (f.index()) {
    case 0:
        return "TEXT";
    case 2:
        return "REAL";
    default:
        return "INTEGER"; // whole numbers, and dates as milliseconds since the epoch
    }
}

QVariant text(const QString &s)
{
    // In Qt 6 a QVariant that holds a null QString does not itself report isNull(), so a null text
    // is turned into a typed null variant here.
    return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

QVariant date(const std::optional<QDateTime> &d)
{
    // Counterpart of the Date case in fromColumn(): midnight UTC on 2 January 1970 is stored as
    // 86400000 and comes back as the same instant in UTC. A missing date becomes NULL, not 0,
    // which would read as the epoch.
    return d ? QVariant(d->toMSecsSinceEpoch()) : QVariant(QMetaType::fromType<qlonglong>());
}

// Gives a raw SQLite value the type its record member has. NULL stays a typed null for Text and
// Date, but becomes 0 for Int and Real.
QVariant fromColumn(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    case Kind::Int:
        return v.toInt();
    case Kind::Real:
        return v.toDouble();
    case Kind::Date:
        return v.isNull() ? QVariant(QMetaType::fromType<QDateTime>())
                          : QVariant(QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC));
    }
    return {};
}

// Names must be lower case, because the authorizer lowers the name before it looks here. "like"
// and "glob" have to be listed since SQLite runs those operators as function calls; a function not
// listed, such as count, makes the whole statement fail to compile.
const QStringList AllowedFunctions = {
    "trim",   "ltrim",    "rtrim",  "upper",  "lower", "like",    "glob", "substr", "substring",
    "length", "coalesce", "ifnull", "nullif", "instr", "replace", "abs",  "round"};

// SQLite calls the progress handler about once per this many steps, so 200000 ticks times 100
// steps gives the 20 million below.
constexpr int ProgressPeriod = 100;      // virtual-machine steps between two checks
constexpr int MaxProgressTicks = 200000; // 20 million steps
// A step can be a function call over a long text: texts stay short and the run time is bounded
// too, so that few steps cannot hold the server (REPLACE doubling a text, LIKE over one).
constexpr int MaxTextBytes = 10000;
constexpr int MaxLikePatternBytes = 1000;
// Looked at only when the progress handler is called, so a single long step can overrun it; the
// text limits keep such steps short.
constexpr qint64 MaxRunMs = 2000;

// Returns the driver's own connection, still owned by Qt: it must not be closed here and is valid
// only while that Qt connection stays open. Gives nullptr if the driver holds some other kind of
// handle.
sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of a sqlite3* and needs
    // one more dereference.
    return *static_cast<sqlite3 *const *>(v.constData());
}

// One prepared INSERT run for many rows through SQLite's own API.
class BulkInsert
{
public:
    BulkInsert(sqlite3 *db, const QString &sql)
    {
        // A failed prepare leaves m_stmt null and the reason in m_error. Callers need not check at
        // once: step() then does nothing, and error() is read after the load.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
        m_db = db;
    }
    // Finalizing a null statement is a no-op, so this also holds after a failed prepare. The
    // object must be destroyed before the connection closes.
    ~BulkInsert() { sqlite3_finalize(m_stmt); }
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    void bind(int index, const QVariant &v)
    {
        // Callers count columns from 0, SQLite counts parameters from 1.
        const int i = index + 1;
        if (v.isNull())
            sqlite3_bind_null(m_stmt, i);
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(m_stmt, i, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(m_stmt, i, v.toLongLong());
        else
            bind(index, v.toString());
    }
    void bind(int index, int v) { sqlite3_bind_int64(m_stmt, index + 1, v); }
    void bind(int index, double v) { sqlite3_bind_double(m_stmt, index + 1, v); }
    void bind(int index, const QString &v)
    {
        if (v.isNull()) {
            sqlite3_bind_null(m_stmt, index + 1);
            return;
        }
        // The bytes are a local that dies at the end of this call, so SQLITE_TRANSIENT makes
        // SQLite take its own copy before step() runs.
        const QByteArray utf8 = v.toUtf8();
        sqlite3_bind_text(m_stmt, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void step()
    {
        // The first error sticks and later rows are skipped, so the message that is reported is
        // that of the row that failed first.
        if (!m_error.isEmpty())
            return;
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        // Makes the statement ready for the next row but keeps its bindings. Every column must
        // therefore be bound again for each row, nulls included, or the value of the previous row
        // would be stored.
        sqlite3_reset(m_stmt);
    }
    // The list must hold one value for each placeholder, in column order.
    void row(const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            bind(i, values[i]);
        step();
    }
    QString error() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
};

// A column of the current row as Qt's SQLite driver gives it; NULL is a null text.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    // Goes by the type of the stored value, not the declared type of the column. The index counts
    // from 0, unlike bind parameters.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

} // namespace

// What the authorizer and the progress handler see of the statement being prepared.
struct CountyDatabase::Guard
{
    // Set by runRestricted() before the statement is prepared, since the authorizer runs during
    // the prepare.
    QByteArray view;  // the one view a client's statement may read
    QByteArray table; // the table under it
    int ticks = 0;
    QElapsedTimer clock;

    // SQLite calls this for each thing a statement would do. For a read, a3 is the table or view
    // and a4 the column; for a function, a4 is its name. One SQLITE_DENY fails the whole prepare.
    // A clause such as "A.REID IN (SELECT REID FROM deeds)" passes SQLITE_SELECT but is refused
    // when it reads deeds, which is neither the view nor read from inside it.
    static int authorize(void *self, int action, const char *a3, const char *a4, const char *,
                         const char *innermostView)
    {
        const auto *g = static_cast<Guard *>(self);
        switch (action) {
        case SQLITE_SELECT:
            return SQLITE_OK;
        case SQLITE_READ:
            // The view itself, or the view's own body reading its table.
            if ((a3 && qstricmp(a3, g->view.constData()) == 0 && !innermostView) ||
                (innermostView && qstricmp(innermostView, g->view.constData()) == 0))
                return SQLITE_OK;
            // A flattened view that reads only the row id touches its table without a column:
            // nothing is read.
            if (a3 && a4 && !*a4 && qstricmp(a3, g->table.constData()) == 0)
                return SQLITE_OK;
            return SQLITE_DENY;
        case SQLITE_FUNCTION:
            return a4 && AllowedFunctions.contains(QString::fromUtf8(a4).toLower()) ? SQLITE_OK
                                                                                    : SQLITE_DENY;
        default:
            return SQLITE_DENY;
        }
    }
    static int progress(void *self)
    {
        auto *g = static_cast<Guard *>(self);
        // A non-zero result interrupts the running statement, and sqlite3_step() then returns an
        // error that runRestricted() reports.
        return ++g->ticks > MaxProgressTicks || g->clock.hasExpired(MaxRunMs) ? 1 : 0;
    }
};

CountyDatabase::CountyDatabase(const County::Data &county) : m_guard(std::make_unique<Guard>())
{
    const int n = connectionCounter.fetchAndAddRelaxed(1);
    m_internalName = QStringLiteral("county-internal-%1").arg(n);
    m_restrictedName = QStringLiteral("county-restricted-%1").arg(n);
    // Every early exit leaves m_open false and a reason in m_error; the query methods check m_open
    // before they touch a connection.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the county database");
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("county.sqlite"));
    // Becomes the row limit of parcelIds().
    m_parcelCount = int(county.parcels.size());
    m_open = build(county);
}

CountyDatabase::~CountyDatabase()
{
    // Runs before the members are destroyed, so the connections are closed while the Guard that
    // SQLite points to still exists and before the temporary folder is deleted.
    for (const QString &name : {m_internalName, m_restrictedName}) {
        // A build that failed early may not have added one or both of these connections.
        if (QSqlDatabase::contains(name)) {
            // The QSqlDatabase is a temporary that is gone by the next statement; Qt warns that a
            // connection is still in use if a copy is alive when it is removed.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

QStringList CountyDatabase::accountsViewColumns()
{
    // Defines the view and is also the list of accepted sort fields. A client's clause can read
    // only these columns, so adding one here exposes it; the columns that searchAccounts() selects
    // must stay in the list.
    return {"REID",       "PIN_NUM",          "PIN_EXT",     "OWNER",           "SITE_ADDRESS",
            "COUNTY",     "ST_NUM",           "DIR_PREFIX",  "ST_NAME",         "ST_TYPE",
            "DIR_SUFFIX", "FULL_STREET_NAME", "CITY_DECODE", "TOWNSHIP_DECODE", "MAP_NAME"};
}

QStringList CountyDatabase::parcelsViewColumns()
{
    // OBJECTID must stay, as parcelIds() both selects it and sorts by it.
    return {"OBJECTID",         "PIN_NUM", "SITE_ADDRESS", "ST_NUM",
            "FULL_STREET_NAME", "ACRES",   "CITY_DECODE"};
}

bool CountyDatabase::build(const County::Data &county)
{
    // A separate connection for writing, dropped once the file is complete. The block below ends
    // the lives of the database and query objects before removeDatabase() is called.
    const QString writerName = m_internalName + QStringLiteral("-writer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        db.setDatabaseName(m_path);
        if (!db.open()) {
            m_error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        QStringList accountCols = {"SEQ INTEGER"};
        // Yields "REID TEXT PRIMARY KEY" for the account number, so a duplicate REID fails the
        // load. The key also brings its own index, which is why none is created for it later.
        for (const AccountColumn &c : AccountColumns)
            accountCols << QString::fromLatin1(c.column) + ' ' + sqlType(c.field) +
                               (QByteArray(c.column) == "REID" ? " PRIMARY KEY" : "");
        const QStringList schema = {
            "PRAGMA journal_mode=OFF",
            "PRAGMA synchronous=OFF",
            "CREATE TABLE accounts (" + accountCols.join(", ") + ")",
            "CREATE TABLE parcels (OBJECTID INTEGER PRIMARY KEY, PIN_NUM TEXT, SITE_ADDRESS TEXT, "
            "ST_NUM INTEGER, FULL_STREET_NAME TEXT, ACRES REAL, CITY_DECODE TEXT)",
            "CREATE TABLE deeds (SEQ INTEGER, REID TEXT, DEED_BOOK TEXT, DEED_PAGE TEXT, "
            "DEED_DATE TEXT, DEED_DOC_NUM TEXT, BOM_DOC_NUM TEXT)",
            "CREATE TABLE photos (SEQ INTEGER, REID TEXT, IMAGE_DIR TEXT, IMAGE_NAME TEXT, "
            "DATE_CREATED INTEGER)",
            "CREATE TABLE city_addresses (SEQ INTEGER, PIN_NUM TEXT, RPID_LOT TEXT, ADDRESS TEXT, "
            "ADDRESS_TYPE TEXT, SUITE TEXT, DESCR TEXT, RPID_MAP TEXT)",
            "CREATE TABLE county_addresses (SEQ INTEGER, REID TEXT, ADDRESS TEXT)",
        };
        for (const QString &sql : schema) {
            if (!q.exec(sql)) {
                m_error = q.lastError().text();
                return false;
            }
        }
        sqlite3 *writer = nativeHandle(db);
        if (!writer) {
            m_error = QStringLiteral("the SQLite driver gives no native handle");
            return false;
        }
        // The bulk load binds through the driver's handle: Qt's per-value binding would make a
        // large county start several times slower.
        db.transaction();
        { // the statements end before the commit and the close
            // One placeholder for each column, SEQ included: for three columns "?,?,?," is cut to
            // "?,?,?".
            BulkInsert accounts(writer, "INSERT INTO accounts VALUES (" +
                                            QString("?,").repeated(accountCols.size()).chopped(1) +
                                            ")");
            for (int i = 0; i < county.accounts.size(); ++i) {
                const County::Account &a = county.accounts[i];
                accounts.bind(0, i);
                // Position 0 is SEQ, so the array's columns start at 1.
                int k = 1;
                for (const AccountColumn &c : AccountColumns) {
                    // Compiled once for each member type in the variant, so each value reaches the
                    // bind() overload of its own type.
                    std::visit(
                        [&](auto member) {
                            const auto &value = a.*member;
                            using T = std::decay_t<decltype(value)>;
                            // In SQL, NULL joined to a text is NULL. With no prefix and the name
                            // OAK, '' || ' ' || 'OAK' trims to OAK, while a NULL prefix would make
                            // the whole expression NULL and the row would not match.
                            if constexpr (std::is_same_v<T, QString>)
                                accounts.bind(k, value.isNull() && c.emptyForNull
                                                     ? QStringLiteral("")
                                                     : value);
                            else if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
                                accounts.bind(k, date(value));
                            else
                                accounts.bind(k, value);
                        },
                        c.field);
                    ++k;
                }
                accounts.step();
            }
            BulkInsert parcels(writer, "INSERT INTO parcels VALUES (?,?,?,?,?,?,?)");
            // The street and neighbourhood ids are used directly as list positions, so each id
            // must equal the index of its record.
            for (const County::Parcel &p : county.parcels)
                parcels.row({p.objectId, p.pin, p.siteAddress, p.stNum,
                             county.streets[p.street].fullName, p.acres,
                             county.neighbourhoods[p.neighbourhood].city});
            BulkInsert deeds(writer, "INSERT INTO deeds VALUES (?,?,?,?,?,?,?)");
            // The list position goes into SEQ, and the lookups sort by it, so replies keep the
            // order in which the records were generated.
            for (int i = 0; i < county.deeds.size(); ++i) {
                const County::Deed &d = county.deeds[i];
                deeds.row({i, d.reid, text(d.deedBook), text(d.deedPage), text(d.deedDate),
                           text(d.deedDocNum), text(d.bomDocNum)});
            }
            BulkInsert photos(writer, "INSERT INTO photos VALUES (?,?,?,?,?)");
            for (int i = 0; i < county.photos.size(); ++i) {
                const County::Photo &p = county.photos[i];
                photos.row({i, p.reid, p.imageDir, p.imageName, date(p.dateCreated)});
            }
            BulkInsert city(writer, "INSERT INTO city_addresses VALUES (?,?,?,?,?,?,?,?)");
            for (int i = 0; i < county.cityAddresses.size(); ++i) {
                const County::CityAddress &c = county.cityAddresses[i];
                city.row({i, c.pin, text(c.rpidLot), text(c.address), text(c.addressType),
                          text(c.suite), text(c.descr), text(c.rpidMap)});
            }
            BulkInsert tarv(writer, "INSERT INTO county_addresses VALUES (?,?,?)");
            for (int i = 0; i < county.countyAddresses.size(); ++i)
                tarv.row(
                    {i, county.countyAddresses[i].reid, text(county.countyAddresses[i].address)});
            // The only place where load errors are looked at; a failed prepare or row in one of
            // the tables fails the whole build.
            for (const BulkInsert *b : {&accounts, &parcels, &deeds, &photos, &city, &tarv}) {
                if (!b->error().isEmpty()) {
                    m_error = b->error();
                    return false;
                }
            }
        }
        db.commit();
        // Created after the rows are in, so that each index is built once instead of being updated
        // on every insert.
        const QStringList after = {
            "CREATE INDEX accounts_pin ON accounts (PIN_NUM)",
            "CREATE INDEX accounts_street ON accounts (FULL_STREET_NAME)",
            "CREATE INDEX accounts_owner ON accounts (OWNER)",
            "CREATE INDEX parcels_pin ON parcels (PIN_NUM)",
            "CREATE INDEX deeds_reid ON deeds (REID)",
            "CREATE INDEX photos_reid ON photos (REID)",
            "CREATE INDEX city_pin ON city_addresses (PIN_NUM)",
            "CREATE INDEX county_reid ON county_addresses (REID)",
            QString("CREATE VIEW %1 AS SELECT %2 FROM accounts")
                .arg(AccountsView, accountsViewColumns().join(", ")),
            QString("CREATE VIEW %1 AS SELECT %2 FROM parcels")
                .arg(ParcelsView, parcelsViewColumns().join(", ")),
        };
        for (const QString &sql : after) {
            if (!q.exec(sql)) {
                m_error = q.lastError().text();
                return false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(writerName);

    // Opened only now, as a read-only connection can neither create the file nor add tables to it.
    for (const QString &name : {m_internalName, m_restrictedName}) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            m_error = db.lastError().text();
            return false;
        }
    }
    // The false means the connection is fetched as it is and not opened again. Qt's registry keeps
    // it open after this temporary object is gone, so the handle remains usable.
    sqlite3 *handle = nativeHandle(QSqlDatabase::database(m_restrictedName, false));
    if (!handle) {
        m_error = QStringLiteral("the SQLite driver gives no native handle");
        return false;
    }
    // Installed on the restricted connection alone: the lookups on the internal one read the base
    // tables directly, which the authorizer would refuse.
    sqlite3_set_authorizer(handle, &Guard::authorize, m_guard.get());
    sqlite3_progress_handler(handle, ProgressPeriod, &Guard::progress, m_guard.get());
    // A longer text built while a clause runs makes the statement fail with an error; it is not
    // cut short.
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, MaxTextBytes);
    sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, MaxLikePatternBytes);
    return true;
}

// Only whereClause is a client's text; the other strings come from the two callers below. `names`
// must match `columns` in number and order, since values are paired by position.
CountyDatabase::Result CountyDatabase::runRestricted(const QString &view, const QString &table,
                                                     const QString &columns,
                                                     const QString &whereClause,
                                                     const QString &orderBy,
                                                     const QStringList &names, int maxRows)
{
    Result r;
    if (!m_open) {
        r.error = m_error;
        return r;
    }
    // The guard is prepared before anything is compiled, and the tick count and clock restart so
    // that one query does not use up the allowance of the next.
    m_guard->view = view.toUtf8();
    m_guard->table = table.toUtf8();
    m_guard->ticks = 0;
    m_guard->clock.start();
    // Measured in UTF-8 bytes, not characters: 6000 two-byte characters make 12000 bytes and are
    // refused.
    if (whereClause.toUtf8().size() > MaxTextBytes) {
        r.error = QStringLiteral("the where-clause is longer than %1 bytes").arg(MaxTextBytes);
        return r;
    }
    // One arg() call with all three strings replaces them in a single pass. With chained calls, a
    // "%1" inside a client's LIKE pattern could be taken for a placeholder. The alias A is what
    // clauses use to qualify columns.
    QString sql = QStringLiteral("SELECT %1 FROM %2 A WHERE %3").arg(columns, view, whereClause);
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    // Prepared as UTF-8 through SQLite itself: Qt's driver hands SQLite the statement in UTF-16,
    // which SQLite's text length limit then counts at two bytes a character.
    sqlite3 *handle = nativeHandle(QSqlDatabase::database(m_restrictedName, false));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // Compiles the first statement only and points `tail` at what follows it. The authorizer's
    // refusals surface here as a failed prepare.
    if (sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        r.error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(stmt);
        return r;
    }
    // From here on every return finalizes the statement.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(stmt, sqlite3_finalize);
    // A clause like "1=1; SELECT 1" ends the first statement early and leaves text in the tail, so
    // nothing is run. A lone semicolon is refused too, because the ORDER BY added after it becomes
    // the leftover.
    if (!stmt || !QByteArrayView(tail, utf8.constData() + utf8.size() - tail).trimmed().isEmpty()) {
        r.error = QStringLiteral("Unable to execute multiple statements at a time");
        return r;
    }
    // Starts as SQLITE_ROW so that stopping at the limit counts as success. With 1500 matches and
    // a limit of 1000, the loop ends on the size test and the reply is ok with 1000 rows; nothing
    // in it tells that more matched.
    int step = SQLITE_ROW;
    while (r.rows.size() < maxRows && (step = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], columnValue(stmt, i));
        r.rows << row;
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE) { // interrupted by the progress handler, for one
        // Rows read before the failure are dropped, so a failed reply never carries part of an
        // answer.
        r.rows.clear();
        r.error = QString::fromUtf8(sqlite3_errmsg(handle));
        return r;
    }
    r.ok = true;
    return r;
}

CountyDatabase::Result CountyDatabase::searchAccounts(const QString &whereClause,
                                                      const QString &sortField)
{
    // The sort field is a column name, never an expression.
    const QString sort = sortField.trimmed();
    // The sort field is pasted into the SQL, so it must equal a view column apart from case and
    // outer blanks: " owner " becomes A.owner, while an empty field or "OWNER DESC" is refused.
    if (!accountsViewColumns().contains(sort, Qt::CaseInsensitive)) {
        Result r;
        r.error = QStringLiteral("invalid sort field: %1").arg(sortField);
        return r;
    }
    return runRestricted(QString::fromLatin1(AccountsView), QStringLiteral("accounts"),
                         "A.PIN_EXT, A.SITE_ADDRESS, A.COUNTY, A.PIN_NUM, A.REID, A.OWNER",
                         whereClause, "A." + sort,
                         {"pinExt", "address", "county", "pin", "reid", "owner"}, MaxSearchRows);
}

CountyDatabase::Result CountyDatabase::parcelIds(const QString &whereClause)
{
    // OBJECTID is the table's primary key, so a limit equal to the number of parcels leaves out no
    // match.
    return runRestricted(QString::fromLatin1(ParcelsView), QStringLiteral("parcels"), "A.OBJECTID",
                         whereClause, "A.OBJECTID", {"OBJECTID"}, m_parcelCount);
}

// `sql` is fixed text from the methods below with one placeholder, and the value is bound, never
// pasted in. A closed database, a failed statement and no match all give an empty list, so callers
// cannot tell them apart.
QList<QVariantMap> CountyDatabase::lookup(const QString &sql, const QString &value,
                                          const QStringList &names)
{
    QList<QVariantMap> rows;
    if (!m_open)
        return rows;
    QSqlQuery q(QSqlDatabase::database(m_internalName, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    q.bindValue(0, value);
    if (!q.exec())
        return rows;
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], q.value(i));
        rows << row;
    }
    return rows;
}

QList<QVariantMap> CountyDatabase::details(const QString &reid)
{
    // Columns and names are collected in the same loop, which keeps their positions paired for
    // lookup().
    QStringList cols, names;
    for (const Column &c : DetailsColumns) {
        cols << QString::fromLatin1(c.column);
        names << QString::fromLatin1(c.member);
    }
    // REID is the primary key, so there is at most one row.
    QList<QVariantMap> rows =
        lookup("SELECT " + cols.join(',') + " FROM accounts WHERE REID = ?", reid, names);
    // lookup() returns values as the driver gives them; this pass turns each into its declared
    // kind, for example the stored milliseconds of SALE_DATE into a UTC date.
    for (QVariantMap &row : rows)
        for (const Column &c : DetailsColumns)
            row[c.member] = fromColumn(row.value(c.member), c.kind);
    return rows;
}

namespace {
// For replies whose columns are all texts: a NULL becomes a null QString variant and stays
// distinct from an empty text.
void asTexts(QList<QVariantMap> &rows)
{
    for (QVariantMap &row : rows)
        for (auto it = row.begin(); it != row.end(); ++it)
            it.value() = fromColumn(it.value(), Kind::Text);
}
} // namespace

QList<QVariantMap> CountyDatabase::deeds(const QString &reid)
{
    // deedDate is text in this table and is returned as stored, unlike the deedDate of details(),
    // which is a real date.
    auto rows =
        lookup("SELECT DEED_BOOK, BOM_DOC_NUM, DEED_PAGE, DEED_DATE, DEED_DOC_NUM FROM deeds "
               "WHERE REID = ? ORDER BY SEQ",
               reid, {"deedBook", "bomDocNum", "deedPage", "deedDate", "deedDocNum"});
    asTexts(rows);
    return rows;
}

QList<QVariantMap> CountyDatabase::photos(const QString &reid)
{
    auto rows =
        lookup("SELECT IMAGE_DIR, IMAGE_NAME, DATE_CREATED FROM photos WHERE REID = ? ORDER BY SEQ",
               reid, {"imageDir", "imageName", "dateCreated"});
    // Converted one by one because the columns differ in kind; a photo without a creation date
    // gets a null QDateTime.
    for (QVariantMap &row : rows) {
        row["imageDir"] = fromColumn(row["imageDir"], Kind::Text);
        row["imageName"] = fromColumn(row["imageName"], Kind::Text);
        row["dateCreated"] = fromColumn(row["dateCreated"], Kind::Date);
    }
    return rows;
}

QList<QVariantMap> CountyDatabase::cityAddresses(const QString &pin)
{
    // Keyed by PIN, not by account number, so all accounts on one parcel share these addresses.
    auto rows = lookup("SELECT RPID_LOT, ADDRESS, ADDRESS_TYPE, SUITE, DESCR, RPID_MAP FROM "
                       "city_addresses WHERE PIN_NUM = ? ORDER BY SEQ",
                       pin, {"rpidLot", "address", "addressType", "suite", "descr", "rpidMap"});
    asTexts(rows);
    return rows;
}

QList<QVariantMap> CountyDatabase::countyAddresses(const QString &reid)
{
    auto rows = lookup("SELECT ADDRESS FROM county_addresses WHERE REID = ? ORDER BY SEQ", reid,
                       {"address"});
    asTexts(rows);
    return rows;
}
