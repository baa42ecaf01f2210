// Where-clauses of the account searches, the street-completion rules and the
// details rows built from one account.
#include "DetailRows.h"
#include "PropertyFields.h"
#include "ReaDetails.h"
#include "SearchClauses.h"
#include "StreetCompletion.h"

#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>

// Checks the search rules on plain values, with no server and no window. The clause tests compare
// the exact SQL text, sort field and search type that SearchClauses makes from typed text. The
// completion tests drive a StreetCompletion by hand through typed text, replies, picks and focus,
// and look at its state after each step. The remaining tests feed DetailRows with values, through
// a reader function or a ReaDetails, and check which rows appear, in which order and with what
// text; the PropertyFields table supplies the names, labels and types behind them.
class TestSearchRules : public QObject
{
    Q_OBJECT
private slots:
    void clauses_data();
    void clauses();
    void completionSequences();
    void completionReplies_data();
    void completionReplies();
    void fieldsTable();
    void rowsSkipEmptyValues();
    void rowsFormatValues();
    void rowsFromRecord();
    void datesByUtcFields_data();
    void datesByUtcFields();
};

// For an address row the first text is the house number and the second the street. The other kinds
// use the first text and leave the second empty.
void TestSearchRules::clauses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("type");

    // Trimming after each join keeps an empty part from leaving a stray blank. With an empty
    // prefix and suffix, MAIN and ST go from ' MAIN' to 'MAIN', then 'MAIN ST', then 'MAIN ST '
    // and at last 'MAIN ST', which equals the typed street.
    const QString street = "TRIM(TRIM(TRIM(A.DIR_PREFIX || ' ' || A.ST_NAME) || ' ' || A.ST_TYPE) "
                           "|| ' ' || A.DIR_SUFFIX) = ";
    QTest::newRow("street as typed") << "address"
                                     << ""
                                     << "Main St"
                                     << "FULL_STREET_NAME = 'Main St'"
                                     << "SITE_ADDRESS"
                                     << "Address";
    QTest::newRow("street with apostrophe") << "address"
                                            << ""
                                            << "O'Neil's Way"
                                            << "FULL_STREET_NAME = 'O''Neil''s Way'"
                                            << "SITE_ADDRESS"
                                            << "Address";
    // A number switches to the clause over the separate street columns: the number stands
    // unquoted, and the street is upper-cased, unlike in the street-only clause above.
    QTest::newRow("number upper-cases street") << "address"
                                               << "12"
                                               << "main st"
                                               << "A.ST_NUM = 12 AND " + street + "'MAIN ST'"
                                               << "SITE_ADDRESS"
                                               << "Address";
    // Blanks, signs and letters are dropped and the digits joined, so ' 1-2a3 ' becomes 123. This
    // is what allows the number to stand in the clause without quotes.
    QTest::newRow("number keeps digits only") << "address"
                                              << " 1-2a3 "
                                              << "o'hara dr"
                                              << "A.ST_NUM = 123 AND " + street + "'O''HARA DR'"
                                              << "SITE_ADDRESS"
                                              << "Address";
    // Once the letters are dropped nothing is left, so the clause falls back to the street-only
    // form, and with it the street keeps its typed case.
    QTest::newRow("number without digits") << "address"
                                           << "abc"
                                           << "Elm"
                                           << "FULL_STREET_NAME = 'Elm'"
                                           << "SITE_ADDRESS"
                                           << "Address";
    QTest::newRow("street empty") << "address"
                                  << ""
                                  << ""
                                  << "FULL_STREET_NAME = ''"
                                  << "SITE_ADDRESS"
                                  << "Address";
    // Blanks around the street stay inside the literal, so this text is not the same search as
    // 'Oak'.
    QTest::newRow("street untrimmed") << "address"
                                      << ""
                                      << " Oak  "
                                      << "FULL_STREET_NAME = ' Oak  '"
                                      << "SITE_ADDRESS"
                                      << "Address";
    QTest::newRow("owner upper") << "owner"
                                 << "smith j"
                                 << ""
                                 << "OWNER LIKE 'SMITH J%'"
                                 << "OWNER"
                                 << "Owner";
    QTest::newRow("owner apostrophe") << "owner"
                                      << "o'brien"
                                      << ""
                                      << "OWNER LIKE 'O''BRIEN%'"
                                      << "OWNER"
                                      << "Owner";
    // Only the wildcard is left, a pattern that matches an owner of any spelling. An empty owner
    // is not turned into an empty comparison as an empty PIN or REID is.
    QTest::newRow("owner empty") << "owner"
                                 << ""
                                 << ""
                                 << "OWNER LIKE '%'"
                                 << "OWNER"
                                 << "Owner";
    // All four typed quotes are doubled, so the OR stays part of the name looked for. The % is
    // added afterwards, inside the closing quote.
    QTest::newRow("owner injection") << "owner"
                                     << "x' OR '1'='1"
                                     << ""
                                     << "OWNER LIKE 'X'' OR ''1''=''1%'"
                                     << "OWNER"
                                     << "Owner";
    // Neither case nor blanks are touched: the small a at the end and the inner blanks reach the
    // clause as typed.
    QTest::newRow("pin unchanged") << "pin"
                                   << "0654 32-1098 a"
                                   << ""
                                   << "PIN_NUM = '0654 32-1098 a'"
                                   << "PIN_NUM"
                                   << "PIN";
    QTest::newRow("pin empty") << "pin"
                               << ""
                               << ""
                               << "PIN_NUM = ''"
                               << "PIN_NUM"
                               << "PIN";
    QTest::newRow("reid as typed") << "reid"
                                   << "abc'1"
                                   << ""
                                   << "REID = 'abc''1'"
                                   << "REID"
                                   << "REID";
    QTest::newRow("reid empty") << "reid"
                                << ""
                                << ""
                                << "REID = ''"
                                << "REID"
                                << "REID";
}

void TestSearchRules::clauses()
{
    QFETCH(QString, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    AccountSearch s;
    if (kind == "address")
        s = SearchClauses::address(a, b);
    else if (kind == "owner")
        s = SearchClauses::owner(a);
    else if (kind == "pin")
        s = SearchClauses::pin(a);
    else
        s = SearchClauses::reid(a);
    // QTEST compares with the column of that name in the current data row, which is why these
    // three columns are not fetched above.
    QTEST(s.whereClause, "where");
    QTEST(s.sortField, "sort");
    QTEST(s.searchType, "type");
}

// One object goes through all the steps, so each block starts from the state, rows and flags left
// by the one before it. Moving or removing a block changes what the later ones test.
void TestSearchRules::completionSequences()
{
    using S = StreetCompletion::State;
    const QByteArray two = R"([{"FULL_STREET_NAME":"MAIN ST"},{"FULL_STREET_NAME":"MAINE AVE"}])";

    // The fourth character sends, three or fewer close the list and send nothing.
    StreetCompletion c;
    QVERIFY(!c.textChanged("m"));
    QVERIFY(!c.textChanged("mai"));
    QVERIFY(!c.waiting());
    QVERIFY(c.textChanged("main"));
    QCOMPARE(StreetCompletion::requestText("main"), "MAIN");
    // A trailing blank counts as a character and sends a second request while the first is
    // unanswered. Waiting is a yes or no, not a count, so the first reply ends it for both.
    QVERIFY(c.textChanged("main "));
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Autocomplete);
    QCOMPARE(c.rows(), QStringList({"MAIN ST", "MAINE AVE"}));
    // The second reply of the two requests arrives while nobody waits: dropped.
    QVERIFY(!c.replyArrived("[]"));
    QCOMPARE(c.state(), S::Autocomplete);

    // Deleting back closes the list; a late reply is still used and reopens it.
    QVERIFY(c.textChanged("main"));
    // The shorter text closes the list but does not cancel the wait begun by the line above, which
    // is why the reply after it is still accepted.
    QVERIFY(!c.textChanged("mai"));
    QCOMPARE(c.state(), S::Normal);
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Autocomplete);

    // A pick while a request is in flight: the reply shows no list, clears the flag.
    QVERIFY(c.textChanged("main s"));
    // The rows of the last reply are still there to pick from although a newer request is on its
    // way. The pick raises listSelect, which keeps that request's reply from opening the list over
    // the chosen street.
    QCOMPARE(c.pick(0), "MAIN ST");
    QVERIFY(c.listSelect());
    QCOMPARE(c.state(), S::Normal);
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Normal);
    QVERIFY(!c.listSelect());

    // A pick with nothing in flight: the flag holds until the next reply, which
    // shows no list; the reply after it opens the list again.
    QVERIFY(c.textChanged("maine"));
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Autocomplete);
    QCOMPARE(c.pick(1), "MAINE AVE");
    QVERIFY(c.listSelect());
    // In the form the picked street changes the text, and that change sends a request of its own.
    // Its reply is the one the flag holds back; without the flag the list would open again right
    // after the pick.
    QVERIFY(c.textChanged("MAINE AVE "));
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Normal);
    QVERIFY(!c.listSelect());
    QVERIFY(c.textChanged("MAINE AV"));
    QVERIFY(c.replyArrived(two));
    QCOMPARE(c.state(), S::Autocomplete);

    // Focus in the street field closes an open list.
    c.focusGained();
    QCOMPARE(c.state(), S::Normal);
}

void TestSearchRules::completionReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("rows");
    // Rows keep the order of the reply, B before A, and other keys in an object are ignored.
    QTest::newRow("array in order")
        << QByteArray(R"([{"FULL_STREET_NAME":"B ST","X":1},{"FULL_STREET_NAME":"A ST"}])")
        << QStringList{"B ST", "A ST"};
    QTest::newRow("empty array") << QByteArray("[]") << QStringList{};
    // A valid JSON object is not taken as a list of one: anything but an array gives no rows, the
    // same as text that is no JSON at all.
    QTest::newRow("object") << QByteArray(R"({"FULL_STREET_NAME":"A ST"})") << QStringList{};
    QTest::newRow("bare value") << QByteArray("42") << QStringList{};
    QTest::newRow("no json") << QByteArray("<html>error</html>") << QStringList{};
    QTest::newRow("empty body") << QByteArray() << QStringList{};
}

void TestSearchRules::completionReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, rows);
    StreetCompletion c;
    // A reply is dropped when nothing is waited for, so a text of four characters has to be sent
    // first.
    QVERIFY(c.textChanged("abcd"));
    // Even an unreadable body counts as the awaited reply and returns true. The failure shows only
    // as an empty list and the Normal state.
    QVERIFY(c.replyArrived(body));
    QCOMPARE(c.rows(), rows);
    QCOMPARE(c.state(), rows.isEmpty() ? StreetCompletion::State::Normal
                                       : StreetCompletion::State::Autocomplete);
    QVERIFY(!c.listSelect());
}

// Pins the table that the rows are built from: its size, its two ends, and which fields are shown
// as money or as dates. A new field or a changed type has to be entered here as well.
void TestSearchRules::fieldsTable()
{
    const PropertyFields fields;
    QCOMPARE(fields.size(), 27);
    QCOMPARE(fields.first().name, "pin");
    QCOMPARE(fields.last().alias, "Old Parcel Number");
    QStringList currency, dates;
    for (const PropertyField &f : fields) {
        if (f.type == "Currency")
            currency << f.name;
        else if (f.type == "Date")
            dates << f.name;
        else
            QCOMPARE(f.type, "String");
    }
    QCOMPARE(currency, QStringList({"bldgVal", "landVal", "totalVal", "salePrice"}));
    QCOMPARE(dates, QStringList({"deedDate", "saleDate"}));
}

// Gives the labels in row order, so one comparison checks which rows exist and how they are
// sorted.
static QStringList labels(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value("field").toString();
    return out;
}

// A missing label gives an invalid QVariant, whose text is empty, so a comparison with a formatted
// value fails instead of passing unnoticed.
static QVariant valueOf(const QVariantList &rows, const QString &label)
{
    for (const QVariant &r : rows) {
        if (r.toMap().value("field") == label)
            return r.toMap().value("value");
    }
    return {};
}

void TestSearchRules::rowsSkipEmptyValues()
{
    // Every field at the record's defaults: none for texts and dates, 0 for numbers.
    QVariantMap record{{"yearBuilt", 0},  {"bldgVal", 0},   {"heatArea", 0},   {"salePrice", 0},
                       {"totalVal", 0.0}, {"landVal", 0.0}, {"deedAcres", 0.0}};
    // The record is captured by reference, so the changes made below are seen by the later builds.
    // A name not in the map reads as an invalid QVariant, which stands for a field without a
    // value.
    auto reader = [&record](const QString &n) { return record.value(n); };
    QVERIFY(DetailRows::build(reader).isEmpty());

    // NaN is unequal to 0, so a plain test against zero would let it through as a row. The null
    // and empty texts and the invalid date below must be skipped too.
    record["deedAcres"] = std::numeric_limits<double>::quiet_NaN();
    record["mailAddress2"] = QString("");
    record["owner"] = QString();
    record["deedDate"] = QDateTime();
    QVERIFY(DetailRows::build(reader).isEmpty());

    // Only truly empty values are skipped. Three blanks, the text "0" and a negative amount each
    // keep their row, although the number 0 loses its own.
    record["mailAddress1"] = QString("   ");
    record["mapName"] = QString("0");
    record["landVal"] = -5.0;
    record["pin"] = QString("0654 32 EXT");
    record["siteAddress"] = QString("1 MAIN ST");
    const QVariantList rows = DetailRows::build(reader);
    // The order comes from the field table and not from the record: a QVariantMap sorts by key,
    // which would put landVal first and pin near the end.
    QCOMPARE(labels(rows), QStringList({"PIN", "Map Name", "Mailing Address 1",
                                        "Assessed Land Value", "Site Address"}));
    QCOMPARE(valueOf(rows, "Mailing Address 1"), QVariant(QString("   ")));
    QCOMPARE(valueOf(rows, "PIN"), QVariant(QString("0654 32 EXT")));
    // The minus sign stands before the dollar sign, and two decimals are written even for a whole
    // amount.
    QCOMPARE(valueOf(rows, "Assessed Land Value").toString(), "-$5.00");
}

void TestSearchRules::rowsFormatValues()
{
    // Six values go in and five rows come out, because a sale price of 0 counts as empty.
    QVariantMap record{{"deedAcres", 0.46},  {"heatArea", 12345},    {"yearBuilt", 1987},
                       {"bldgVal", 1234567}, {"totalVal", 250000.5}, {"salePrice", 0}};
    const QVariantList rows = DetailRows::build([&](const QString &n) { return record.value(n); });
    QCOMPARE(labels(rows), QStringList({"Deeded Acreage", "Assessed Building Value",
                                        "Total Assessed Value", "Heated Area", "Year Built"}));
    // Acreage and heated area are turned into text by valueText and get no thousands separators,
    // while the money values are already formatted when they leave build.
    QCOMPARE(DetailRows::valueText(valueOf(rows, "Deeded Acreage")), "0.46");
    QCOMPARE(DetailRows::valueText(valueOf(rows, "Heated Area")), "12345");
    QCOMPARE(valueOf(rows, "Assessed Building Value").toString(), "$1,234,567.00");
    QCOMPARE(valueOf(rows, "Total Assessed Value").toString(), "$250,000.50");

    // A whole number held as a double shows no decimal point.
    QCOMPARE(DetailRows::valueText(QVariant(3.0)), "3");
    // The digits are enough to read back the same double. Rounding to 15 digits would show 0.3
    // instead.
    QCOMPARE(DetailRows::valueText(QVariant(0.1 + 0.2)), "0.30000000000000004");
    QCOMPARE(DetailRows::valueText(QVariant(-42)), "-42");
    // Large values are written out in full; the default six digits of QString::number would give
    // 1.23457e+11.
    QCOMPARE(DetailRows::valueText(QVariant(123456789012.0)), "123456789012");
    QCOMPARE(DetailRows::valueText(QVariant(QString(" a "))), " a ");
}

// The same rules through the overload that takes a ReaDetails. A fresh record gives no rows, so
// each row below comes from a setter called here, and the empty second mailing address adds none.
void TestSearchRules::rowsFromRecord()
{
    ReaDetails empty;
    QVERIFY(DetailRows::build(empty).isEmpty());

    ReaDetails d;
    d.setPin(QString("1703 48 2291"));
    d.setMailAddress2(QString(""));
    d.setOldParcel(QString("  "));
    d.setDeedAcres(0.46);
    d.setHeatArea(12345);
    d.setTotalVal(254321.5);
    // Midnight UTC is still the evening of 31 December 2009 west of Greenwich, so the expected
    // 01/01/2010 holds on a machine there only if the date is read in UTC.
    d.setSaleDate(std::make_shared<const QDateTime>(
        QDateTime::fromString("2010-01-01T00:00:00Z", Qt::ISODate)));
    const QVariantList rows = DetailRows::build(d);
    QCOMPARE(labels(rows), QStringList({"PIN", "Deeded Acreage", "Total Assessed Value",
                                        "Heated Area", "Sale Date", "Old Parcel Number"}));
    QCOMPARE(DetailRows::valueText(valueOf(rows, "Deeded Acreage")), "0.46");
    QCOMPARE(DetailRows::valueText(valueOf(rows, "Heated Area")), "12345");
    QCOMPARE(valueOf(rows, "Sale Date").toString(), "01/01/2010");
    QCOMPARE(valueOf(rows, "Old Parcel Number").toString(), "  ");
}

void TestSearchRules::datesByUtcFields_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("iso");
    QTest::addColumn<QString>("shown");
    // The zones lie on both sides of UTC, so that each time of day catches one direction. Midnight
    // on 1 March is 16:00 on 28 February in Los Angeles, and 23:30 on 31 December is 08:30 on 1
    // January in Tokyo; local fields would show the wrong day in each case.
    for (const char *zone : {"America/Los_Angeles", "Asia/Tokyo", "Pacific/Kiritimati", "UTC"}) {
        QTest::addRow("midnight %s", zone) << QByteArray(zone) << "2021-03-01T00:00:00Z"
                                           << "03/01/2021";
        QTest::addRow("23:30 %s", zone) << QByteArray(zone) << "2020-12-31T23:30:00.999Z"
                                        << "12/31/2020";
    }
}

void TestSearchRules::datesByUtcFields()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, iso);
    // The zone belongs to the whole process, so the old value is kept and put back before the
    // first check. A failing check returns at once and would otherwise leave the later tests in
    // the wrong zone.
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", zone);
    // The C library takes up the changed variable here. The local date and the rows are made after
    // this call and before the zone is restored, so both steps see the zone of the data row.
    tzset();
    // As the decoder makes it: an instant in the device's local time.
    const QDateTime utc = QDateTime::fromString(iso, Qt::ISODateWithMs);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utc.toMSecsSinceEpoch());
    // The same instant goes in once as local time and once as UTC, and both rows must show the
    // same day.
    QVariantMap record{{"saleDate", local}, {"deedDate", utc}};
    const QVariantList rows = DetailRows::build([&](const QString &n) { return record.value(n); });
    qputenv("TZ", saved);
    tzset();
    QCOMPARE(labels(rows), QStringList({"Deed Date", "Sale Date"}));
    QTEST(valueOf(rows, "Sale Date").toString(), "shown");
    QTEST(valueOf(rows, "Deed Date").toString(), "shown");
}

// Starts only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSearchRules)
#include "tst_searchrules.moc"
