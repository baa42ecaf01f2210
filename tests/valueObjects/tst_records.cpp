/*
 * Checks property records both as plain objects, whose setters decide whether a write counts as a
 * change and notify subscribers, and as the outcome of decoding AMF bytes. The bytes come from
 * values encoded on the spot, from hand-written wire data or from stored broker replies, and the
 * decoded record is reached through instance() of the value's object. The class registry is shared
 * by the whole process, so tests that decode register their aliases first, and the alias test has
 * to precede anything that builds a TarvAddress. The later tests follow ownership, using weak
 * pointers and string edits to probe allocations shared by records, value nodes and texts.
 */
#include "AmfTestUtil.h"
#include "BrisvelAddress.h"
#include "ClassRegistry.h"
#include "Decoder.h"
#include "Deed.h"
#include "Encoder.h"
#include "Photo.h"
#include "ReaAccount.h"
#include "ReaDetails.h"
#include "TarvAddress.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

using amf::Value;

// Lets a data table carry records of different classes in one column, through a pointer to their
// common base.
Q_DECLARE_METATYPE(std::shared_ptr<PropertyRecord>)

namespace {

struct Notice
{
    // Field name and values are copies, so a notice can still be examined after later writes have
    // changed the record.
    QString field;
    FieldValue oldValue;
    FieldValue newValue;
};

// Records every notification of a record.
struct Recorder
{
    QList<Notice> notices;
    // The callback captures this and is not unsubscribed. A recorder must therefore stay at its
    // address, and its record must not be written to after the recorder is gone; declaring it
    // after the record, in the same scope, keeps to that.
    explicit Recorder(PropertyRecord &r)
    {
        r.subscribe([this](const PropertyRecord &, const QString &f, const FieldValue &o,
                           const FieldValue &n) {
            notices.append({f, o, n});
        });
    }
};

// Builds an object under R's alias and sends it through encoder and decoder, so the members take
// the same path as wire data. The result is null when decoding fails or when the instance is not
// an R, and callers have to check it before use.
template <class R> std::shared_ptr<R> decodeRecord(const QList<amf::Member> &members)
{
    R::_initRemoteClassAlias(); // so that a test run on its own decodes too
    auto o = std::make_shared<amf::Object>(QString::fromLatin1(R::Alias), members);
    const auto r = amf::Decoder::decodeAmf3(amf::Encoder::encodeAmf3(Value(o)));
    if (!r.ok())
        return nullptr;
    return std::dynamic_pointer_cast<R>(r.value.object()->instance());
}

// Reads the list in the "body" member of the packet's first body. A file that cannot be opened
// gives an empty list, so callers compare the size before indexing.
QList<std::shared_ptr<amf::RemoteClass>> fixtureRecords(const char *file)
{
    QFile f(QStringLiteral(TALVO_TEST_DATA "/broker/") + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto r = amf::Decoder::decodePacket(f.readAll());
    QList<std::shared_ptr<amf::RemoteClass>> out;
    // An element without an object becomes a null entry instead of being dropped, which keeps
    // positions and count equal to those in the reply.
    for (const Value &v : r.value.bodies.value(0).value["body"].list())
        out.append(v.object() ? v.object()->instance() : nullptr);
    return out;
}

// Spells the declared types as one letter per field, in fieldNames() order, so a whole record
// layout compares as one string: two texts and a date give "TTD".
QString typeLetters(const PropertyRecord &r)
{
    QString out;
    for (const QString &name : r.fieldNames()) {
        // The result of fieldType() is dereferenced unchecked, which relies on the name coming
        // from the record's own fieldNames(); an unknown name yields an empty result.
        switch (*r.fieldType(name)) {
        case FieldType::Text:
            out += 'T';
            break;
        case FieldType::Date:
            out += 'D';
            break;
        case FieldType::Whole:
            out += 'W';
            break;
        case FieldType::Real:
            out += 'R';
            break;
        }
    }
    return out;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in declaration order, so this one has to stay at the top. The data
    // function right after it constructs a TarvAddress, and the check that the alias is still
    // unregistered depends on that not having happened.
    void aliasAlreadyBoundStaysBound();
    void fieldsAndDefaults_data();
    void fieldsAndDefaults();
    void realWriteRule_data();
    void realWriteRule();
    void textDateWholeWriteRules();
    void notificationIsSynchronous();
    void decodingByMemberName_data();
    void decodingByMemberName();
    void brokerReplies();
    void brokerRepliesStraightAsByName_data();
    void brokerRepliesStraightAsByName();
    void typedObjectsStraightFromTheWire_data();
    void typedObjectsStraightFromTheWire();
    void recordOutlivesTheValueTree();
    void manyRecordsShareAllocations();
    void recordTextsAreOrdinaryStrings();
    void cutRepliesFailWithRecordsHalfRead();
};

// Runs first: nothing in this process has touched TarvAddress yet.
void TestRecords::aliasAlreadyBoundStaysBound()
{
    const QString alias = QString::fromLatin1(TarvAddress::Alias);
    QVERIFY(!amf::ClassRegistry::isRegistered(alias));
    // Deed serves as a recognisable wrong class: if a later initialisation replaced the binding,
    // the factory would stop making Deeds. The binding lasts for the rest of the process, so a
    // later test in this program cannot decode a TarvAddress by its alias; the one below
    // constructs it directly.
    QVERIFY(amf::ClassRegistry::registerClassAlias(alias, [] { return std::make_shared<Deed>(); }));
    TarvAddress::_initRemoteClassAlias();
    TarvAddress::_initRemoteClassAlias();
    TarvAddress first; // its first initialisation registers nothing either
    QVERIFY(std::dynamic_pointer_cast<Deed>(amf::ClassRegistry::classByAlias(alias)()));

    // A free alias is registered once, and later calls keep that registration.
    Photo::_initRemoteClassAlias();
    // This factory is fetched before the repeated call, while the last check asks the registry
    // again and so sees what that call left behind.
    const auto factory = amf::ClassRegistry::classByAlias(Photo::Alias);
    QVERIFY(std::dynamic_pointer_cast<Photo>(factory()));
    Photo::_initRemoteClassAlias();
    QVERIFY(std::dynamic_pointer_cast<Photo>(amf::ClassRegistry::classByAlias(Photo::Alias)()));
}

void TestRecords::fieldsAndDefaults_data()
{
    QTest::addColumn<std::shared_ptr<PropertyRecord>>("record");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("types");

    QTest::newRow("ReaAccount") << std::shared_ptr<PropertyRecord>(std::make_shared<ReaAccount>())
                                << QStringList{"pinExt", "address", "county",
                                               "pin",    "reid",    "owner"}
                                << "TTTTTT";
    // The letters line up with the names by position: the third, W, is yearBuilt, the eighth, D,
    // is saleDate, and the last, W, is salePrice. A field added to or moved in the class needs the
    // same change in both columns.
    QTest::newRow("ReaDetails") << std::shared_ptr<PropertyRecord>(std::make_shared<ReaDetails>())
                                << QStringList{"deedBook",    "township",     "yearBuilt",
                                               "oldParcel",   "typeUse",      "city",
                                               "propDesc",    "saleDate",     "designStyle",
                                               "totalVal",    "bldgVal",      "deedAcres",
                                               "heatArea",    "landVal",      "deedDate",
                                               "siteAddress", "mapName",      "mailAddress2",
                                               "landClass",   "mailAddress1", "billClass",
                                               "pin",         "reid",         "mailAddress3",
                                               "owner",       "deedPage",     "salePrice"}
                                << "TTWTTTTDTRWRWRDTTTTTTTTTTTW";
    // Here deedDate is text, while the field of the same name in ReaDetails is a date. Code that
    // handles both records cannot treat the two alike.
    QTest::newRow("Deed") << std::shared_ptr<PropertyRecord>(std::make_shared<Deed>())
                          << QStringList{"deedBook", "bomDocNum", "deedPage", "deedDate",
                                         "deedDocNum"}
                          << "TTTTT";
    QTest::newRow("Photo") << std::shared_ptr<PropertyRecord>(std::make_shared<Photo>())
                           << QStringList{"imageDir", "imageName", "dateCreated"} << "TTD";
    QTest::newRow("BrisvelAddress")
        << std::shared_ptr<PropertyRecord>(std::make_shared<BrisvelAddress>())
        << QStringList{"rpidLot", "address", "addressType", "suite", "descr", "rpidMap"}
        << "TTTTTT";
    QTest::newRow("TarvAddress") << std::shared_ptr<PropertyRecord>(std::make_shared<TarvAddress>())
                                 << QStringList{"address"} << "T";
}

void TestRecords::fieldsAndDefaults()
{
    QFETCH(std::shared_ptr<PropertyRecord>, record);
    QFETCH(QStringList, names);
    QFETCH(QString, types);
    // The lists are compared in order, so the sequence of fields is part of what is fixed here,
    // not just the set of names.
    QCOMPARE(record->fieldNames(), names);
    QCOMPARE(typeLetters(*record), types);
    for (const QString &name : names) {
        const FieldValue v = record->value(name);
        switch (*record->fieldType(name)) {
        case FieldType::Text:
        case FieldType::Date:
            // A text or date that was never set is distinct from an empty one: it holds no value,
            // and its variant is null.
            QVERIFY2(std::holds_alternative<std::monostate>(v), qPrintable(name));
            QVERIFY(record->variant(name).isNull());
            break;
        case FieldType::Whole:
            // std::get throws if the field holds another alternative, so this line checks the
            // stored type along with the zero.
            QCOMPARE(std::get<qint32>(v), 0);
            break;
        case FieldType::Real:
            QCOMPARE(std::get<double>(v), 0.0); // not NaN
            break;
        }
    }
    // Asking for an unknown name is allowed: it gives no type and an empty value. The empty value
    // alone does not tell an unknown field from an unset text, but the type does.
    QVERIFY(!record->fieldType("nosuchfield"));
    QVERIFY(std::holds_alternative<std::monostate>(record->value("nosuchfield")));
}

void TestRecords::realWriteRule_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("written");
    QTest::addColumn<bool>("stored");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A write is stored when it differs from the current value by more than 0.0001. Exactly 0.0001
    // over 0 is dropped and 0.00011 is kept; the sign makes no difference.
    QTest::newRow("0.0001 over 0") << 0.0 << 0.0001 << false;
    QTest::newRow("-0.0001 over 0") << 0.0 << -0.0001 << false;
    QTest::newRow("0.00011 over 0") << 0.0 << 0.00011 << true;
    QTest::newRow("100.50005 over 100.5") << 100.5 << 100.50005 << false;
    QTest::newRow("100.5002 over 100.5") << 100.5 << 100.5002 << true;
    // This row and the next both write 0.0001 more in decimal, yet with opposite results. Neither
    // sum is exact in binary, so the computed difference falls just above the limit at 100.5 and
    // just below it at 10.25. Rounding the difference or changing the comparison would flip one of
    // them.
    QTest::newRow("100.5001 over 100.5") << 100.5 << 100.5001 << true;
    QTest::newRow("10.2501 over 10.25") << 10.25 << 10.2501 << false;
    // Comparisons with NaN are false, so a NaN never exceeds the limit and the old 500 stays.
    // Infinity differs from 5 by infinity and is stored, in either direction.
    QTest::newRow("NaN over 500") << 500.0 << nan << false;
    QTest::newRow("infinity over 5") << 5.0 << inf << true;
    QTest::newRow("5 over infinity") << inf << 5.0 << true;
    QTest::newRow("same value") << 7.5 << 7.5 << false;
}

void TestRecords::realWriteRule()
{
    QFETCH(double, start);
    QFETCH(double, written);
    QFETCH(bool, stored);
    // The same rule holds for all three real fields.
    using Setter = void (ReaDetails::*)(double);
    using Getter = double (ReaDetails::*)() const;
    // Setter and getter are paired as member pointers, so one loop body applies the table row to
    // each field.
    const std::pair<Setter, Getter> fields[] = {{&ReaDetails::setTotalVal, &ReaDetails::totalVal},
                                                {&ReaDetails::setDeedAcres, &ReaDetails::deedAcres},
                                                {&ReaDetails::setLandVal, &ReaDetails::landVal}};
    for (const auto &[set, get] : fields) {
        ReaDetails r;
        (r.*set)(start);
        // The start value goes through the same setter on a record whose field is 0. A new row
        // therefore needs a start of 0 or one more than 0.0001 away from it, or this check fails
        // before the real test begins.
        QCOMPARE((r.*get)(), start);
        // Subscribing after the start value is written keeps that write out of the count.
        Recorder rec(r);
        (r.*set)(written);
        QCOMPARE((r.*get)(), stored ? written : start);
        QCOMPARE(rec.notices.size(), stored ? 1 : 0);
        if (stored) {
            QCOMPARE(std::get<double>(rec.notices[0].oldValue), start);
            QCOMPARE(std::get<double>(rec.notices[0].newValue), written);
        }
    }
}

void TestRecords::textDateWholeWriteRules()
{
    ReaDetails r;
    // The notice counts below are cumulative over the whole test, so a write inserted in the
    // middle shifts each later count and index.
    Recorder rec(r);

    // Going from no value to an empty text is a change, although both look blank when displayed.
    r.setOwner(QStringLiteral(""));
    QCOMPARE(rec.notices.size(), 1);
    QVERIFY(std::holds_alternative<std::monostate>(rec.notices[0].oldValue));
    // QString compares a null and an empty string as equal, so this line cannot tell them apart.
    // What shows that the field is now set is std::get succeeding here and has_value() below.
    QCOMPARE(std::get<QString>(rec.notices[0].newValue), QString());
    QVERIFY(r.owner().has_value());

    // Of these three writes one counts: the empty text repeats the current value, SMITH is new,
    // and the second SMITH repeats it. That takes the total from 1 to 2.
    r.setOwner(QStringLiteral(""));
    r.setOwner(QStringLiteral("SMITH"));
    r.setOwner(QStringLiteral("SMITH"));
    QCOMPARE(rec.notices.size(), 2);
    r.setOwner(std::nullopt);
    QCOMPARE(rec.notices.size(), 3);
    QCOMPARE(std::get<QString>(rec.notices[2].oldValue), QStringLiteral("SMITH"));
    QVERIFY(std::holds_alternative<std::monostate>(rec.notices[2].newValue));
    QVERIFY(!r.owner());

    const QDateTime instant(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    // Dates are held by shared pointer, and the setter compares the pointers, not the instants
    // they point to.
    const Date first = std::make_shared<const QDateTime>(instant);
    r.setSaleDate(first);
    QCOMPARE(rec.notices.size(), 4);
    r.setSaleDate(first); // the very object: nothing
    QCOMPARE(rec.notices.size(), 4);
    const Date same = std::make_shared<const QDateTime>(instant);
    r.setSaleDate(same); // another object with the same instant counts as different
    QCOMPARE(rec.notices.size(), 5);
    // Date is a pointer type, so this and the next line check which object was replaced and which
    // one is now held; comparing the instants would show no difference.
    QCOMPARE(std::get<Date>(rec.notices[4].oldValue), first);
    QCOMPARE(r.saleDate(), same);
    // Clearing notifies once; the second null finds the field already empty, so the total goes
    // from 5 to 6.
    r.setSaleDate(nullptr);
    r.setSaleDate(nullptr);
    QCOMPARE(rec.notices.size(), 6);

    // The field starts at 0, so writing 0 is no change and sends nothing. Of the next two writes
    // the first 1987 counts, giving 7.
    r.setYearBuilt(0);
    QCOMPARE(rec.notices.size(), 6);
    r.setYearBuilt(1987);
    r.setYearBuilt(1987);
    QCOMPARE(rec.notices.size(), 7);
    QCOMPARE(rec.notices[6].field, QStringLiteral("yearBuilt"));
    QCOMPARE(r.variant("yearBuilt"), QVariant(1987));

    // The date rule is not special to ReaDetails: of three writes here the repeated pointer is
    // ignored, and the equal instant in another object counts, which makes two.
    Photo photo;
    Recorder photoRec(photo);
    photo.setDateCreated(first);
    photo.setDateCreated(first);
    photo.setDateCreated(same);
    QCOMPARE(photoRec.notices.size(), 2);
}

void TestRecords::notificationIsSynchronous()
{
    ReaAccount a;
    QString seenInside;
    int calls = 0;
    const int id = a.subscribe(
        [&](const PropertyRecord &r, const QString &f, const FieldValue &, const FieldValue &) {
            ++calls;
            // Comparing addresses shows that the subscriber receives the record itself and not a
            // copy.
            QCOMPARE(&r, &a);
            QCOMPARE(f, QStringLiteral("reid"));
            // Reading through the getter inside the callback shows that the field already holds
            // the new value when subscribers are told, so they may query the record instead of
            // using the arguments.
            seenInside = a.reid().value_or(QString());
        });
    a.setReid(QStringLiteral("0012345"));
    QCOMPARE(calls, 1); // before the setter returned
    QCOMPARE(seenInside, QStringLiteral("0012345"));
    a.unsubscribe(id);
    // The value differs from the last one, so this write would notify if the subscription were
    // still in place; repeating the old value would prove nothing.
    a.setReid(QStringLiteral("0012346"));
    QCOMPARE(calls, 1);
}

void TestRecords::decodingByMemberName_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QVariant>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Reals are cut towards zero, not rounded or floored: 12.7 gives 12, -12.7 gives -12 and -0.5
    // gives 0.
    QTest::newRow("real 12.7 into whole") << "heatArea" << Value(12.7) << QVariant(12);
    QTest::newRow("real -12.7 into whole") << "heatArea" << Value(-12.7) << QVariant(-12);
    QTest::newRow("real -0.5 into whole") << "heatArea" << Value(-0.5) << QVariant(0);
    // Values outside 32 bits wrap modulo 2^32 instead of being clamped: 4294967297 is 2^32 + 1 and
    // leaves 1, while 2^31 becomes the lowest qint32, -2147483648. NaN and the infinities give 0.
    QTest::newRow("2^32+1 into whole") << "bldgVal" << Value(4294967297.0) << QVariant(1);
    QTest::newRow("2^31 into whole")
        << "bldgVal" << Value(2147483648.0) << QVariant(std::numeric_limits<qint32>::min());
    QTest::newRow("NaN into whole") << "salePrice" << Value(nan) << QVariant(0);
    QTest::newRow("infinity into whole") << "salePrice" << Value(-inf) << QVariant(0);
    QTest::newRow("null into whole") << "yearBuilt" << Value::null() << QVariant(0);
    QTest::newRow("integer into whole") << "yearBuilt" << Value(1987) << QVariant(1987);
    QTest::newRow("null into real") << "landVal" << Value::null() << QVariant(0.0);
    QTest::newRow("undefined into real") << "landVal" << Value() << QVariant(0.0);
    QTest::newRow("integer into real") << "landVal" << Value(250) << QVariant(250.0);
    // The decoded value is subject to the same limit as a setter call: 0.00005 is too close to the
    // default 0 to be stored, and NaN is not stored either, so both fields read 0.
    QTest::newRow("near 0 into real") << "deedAcres" << Value(0.00005) << QVariant(0.0);
    QTest::newRow("NaN into real") << "deedAcres" << Value(nan) << QVariant(0.0);
    QTest::newRow("null into text") << "owner" << Value::null() << QVariant();
    // An empty text on the wire stays an empty text, whereas null in the row above leaves the
    // field unset.
    QTest::newRow("empty into text") << "owner" << Value("") << QVariant(QString(""));
    QTest::newRow("number into text") << "mapName" << Value(1703) << QVariant("1703");
    QTest::newRow("null into date") << "saleDate" << Value::null() << QVariant();
    // The wire carries milliseconds since 1970 in UTC: 14610 days of 86400000 ms make
    // 1262304000000, which is midnight on 1 January 2010.
    QTest::newRow("date") << "saleDate" << Value::date(1262304000000.0)
                          << QVariant(QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC));
}

void TestRecords::decodingByMemberName()
{
    QFETCH(QString, member);
    QFETCH(Value, value);
    QFETCH(QVariant, expected);
    // The member among others in any order, with one that is no field (skipped).
    const auto r = decodeRecord<ReaDetails>(
        {{"unknownMember", Value("x")}, {member, value}, {"reid", Value("0012345")}});
    QVERIFY(r);
    QCOMPARE(r->variant(member), expected);
    // The member after the one under test must still arrive, which shows that neither the skipped
    // member nor a converted value disturbs the reading of what follows.
    QCOMPARE(r->reid(), Text("0012345"));
    QVERIFY(!r->pin()); // missing: the default
}

void TestRecords::brokerReplies()
{
    // Registering here lets the test run on its own; the casts below need the decoder to have made
    // these classes.
    ReaAccount::_initRemoteClassAlias();
    ReaDetails::_initRemoteClassAlias();
    Deed::_initRemoteClassAlias();
    Photo::_initRemoteClassAlias();
    const auto accounts = fixtureRecords("search-3.bin");
    QCOMPARE(accounts.size(), 3);
    const auto a0 = std::dynamic_pointer_cast<ReaAccount>(accounts[0]);
    const auto a1 = std::dynamic_pointer_cast<ReaAccount>(accounts[1]);
    const auto a2 = std::dynamic_pointer_cast<ReaAccount>(accounts[2]);
    QVERIFY(a0 && a1 && a2);
    QCOMPARE(a0->owner(), Text("O'NEIL, MARY"));
    // Absent and empty texts both occur in this reply and have to stay apart: pinExt is unset in
    // the first account and an empty text in the third.
    QVERIFY(!a0->pinExt());
    QVERIFY(!a1->county());
    // The bytes c3 89 are the UTF-8 form of one accented capital E. The space after them also ends
    // the hexadecimal escape, which would otherwise swallow a following hex digit.
    QCOMPARE(a1->owner(), Text(QString::fromUtf8("SMITH, JOHN \xc3\x89 JR")));
    QCOMPARE(a2->owner(), Text(""));
    QCOMPARE(a2->pinExt(), Text(""));
    QCOMPARE(a2->reid(), Text("0012347"));

    const auto details = fixtureRecords("details.bin");
    QCOMPARE(details.size(), 1);
    const auto d = std::dynamic_pointer_cast<ReaDetails>(details[0]);
    QVERIFY(d);
    QCOMPARE(d->heatArea(), 12345);
    QCOMPARE(d->yearBuilt(), 1987);
    QCOMPARE(d->bldgVal(), 198000);
    QCOMPARE(d->salePrice(), 310000);
    QCOMPARE(d->landVal(), 56321.5);
    QCOMPARE(d->totalVal(), 254321.5);
    QCOMPARE(d->deedAcres(), 0.46);
    QCOMPARE(*d->saleDate(), QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC));
    // The time of day survives: 23:30 UTC is neither cut to midnight nor moved to the next day.
    QCOMPARE(*d->deedDate(), QDateTime(QDate(2010, 1, 1), QTime(23, 30), Qt::UTC));
    QVERIFY(!d->mailAddress3());
    QCOMPARE(d->mailAddress2(), Text(""));
    // Blanks are kept as sent, so two spaces are neither trimmed nor taken for an empty text.
    QCOMPARE(d->oldParcel(), Text("  "));
    QCOMPARE(d->pin(), Text("1703 48 2291"));
    QCOMPARE(d->variant("township"), QVariant("CEDAR FORK"));

    const auto deeds = fixtureRecords("deeds.bin");
    QCOMPARE(deeds.size(), 2);
    const auto deed = std::dynamic_pointer_cast<Deed>(deeds[1]);
    const auto firstDeed = std::dynamic_pointer_cast<Deed>(deeds[0]);
    QVERIFY(deed && firstDeed);
    QVERIFY(!deed->deedDocNum());
    QCOMPARE(deed->deedDate(), Text("1999-07-01")); // kept as the service wrote it
    QCOMPARE(firstDeed->deedDate(), Text("01/02/2010"));

    const auto photos = fixtureRecords("photos.bin");
    QCOMPARE(photos.size(), 2);
    const auto p0 = std::dynamic_pointer_cast<Photo>(photos[0]);
    const auto p1 = std::dynamic_pointer_cast<Photo>(photos[1]);
    QVERIFY(p0 && p1);
    QVERIFY(p0->dateCreated());
    QVERIFY(!p1->dateCreated());
    QCOMPARE(p1->imageName(), Text("0012345B.jpg"));
}

void TestRecords::brokerRepliesStraightAsByName_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file :
         {"search-3.bin", "search-full-ack.bin", "details.bin", "deeds.bin", "photos.bin"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestRecords::brokerRepliesStraightAsByName()
{
    // Each record decoded straight from the reply holds what the same object, decoded into
    // a value tree and read member by member, gives.
    QFETCH(QString, file);
    ReaAccount::_initRemoteClassAlias();
    ReaDetails::_initRemoteClassAlias();
    Deed::_initRemoteClassAlias();
    Photo::_initRemoteClassAlias();
    const QByteArray bytes = amftest::readFile(QStringLiteral(TALVO_TEST_DATA "/broker/") + file);
    amf::Decoder::Options untypedOptions;
    // With record creation off, objects keep their members in the value tree. That gives a second,
    // independent reading of the same bytes to compare against.
    untypedOptions.createRecords = false;
    const auto typed = amf::Decoder::decodePacket(bytes);
    const auto untyped = amf::Decoder::decodePacket(bytes, untypedOptions);
    QVERIFY2(typed.ok() && untyped.ok(), qPrintable(typed.error + untyped.error));
    const QList<Value> straight = typed.value.bodies.value(0).value["body"].list();
    const QList<Value> tree = untyped.value.bodies.value(0).value["body"].list();
    QCOMPARE(straight.size(), tree.size());
    // Without this check two empty lists would agree and the loop would pass without comparing
    // anything.
    QVERIFY(!straight.isEmpty());
    for (qsizetype i = 0; i < straight.size(); ++i) {
        const auto record =
            std::dynamic_pointer_cast<PropertyRecord>(straight[i].object()->instance());
        QVERIFY(record);
        QVERIFY(straight[i].object()->members.isEmpty()); // no tree kept beside the record
        const amf::Object *o = tree[i].object();
        // The registry makes a blank record from the class name found in the tree, and
        // readMember() then fills it one member at a time.
        const auto byName = std::dynamic_pointer_cast<PropertyRecord>(
            amf::ClassRegistry::classByAlias(o->className)());
        QVERIFY(byName);
        for (const auto &m : o->members)
            byName->readMember(m.name, m.value);
        // Variants are compared because they hold a date's instant; the two readings made separate
        // date objects, which would differ as pointers. Validity is compared too, so an unset
        // field cannot pass for a set one.
        for (const QString &field : record->fieldNames())
            QVERIFY2(record->variant(field) == byName->variant(field) &&
                         record->variant(field).isValid() == byName->variant(field).isValid(),
                     qPrintable(QStringLiteral("%1 of record %2").arg(field).arg(i)));
    }
}

namespace {
// The alias of ReaAccount as an inline AMF 3 string.
#define ACCOUNT_ALIAS R"(3f "com.brisvel.property.ReaAccount")"

// "owner/reid" of each account, "-" for none; "?" for an element that is no account.
QStringList ownersAndReids(const Value &list)
{
    QStringList out;
    for (const Value &item : list.list()) {
        const auto a = item.object()
                           ? std::dynamic_pointer_cast<ReaAccount>(item.object()->instance())
                           : nullptr;
        // Elements that are no account still give an entry, so the expected list also fixes how
        // many elements were read and in what order.
        out << (a ? a->owner().value_or("-") + "/" + a->reid().value_or("-") : QString("?"));
    }
    return out;
}
} // namespace

void TestRecords::typedObjectsStraightFromTheWire_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("sameRecord"); // the first two elements are one record
    // In the first object, 09 05 01 opens a list of two and 0a 23 an object with two sealed
    // members; an inline string of n bytes starts with 2n + 1, so "owner" has 0b. The second
    // object names its class by string reference 00 and its members by 04 and 02, entries 2 and 1
    // of the string table: reid, then owner. Values must follow each object's own member order.
    QTest::newRow("one class, two member orders")
        << amftest::wire(R"(09 05 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid"
               06 03 "A" 06 05 "r1"
               0a 23 00 04 02 06 05 "r2" 06 03 "B")")
        << QStringList{"A/r1", "B/r2"} << false;
    // Here 0a 01 reuses the first class description, so the second object consists of its values
    // alone, in the order declared before.
    QTest::newRow("traits reference")
        << amftest::wire(R"(09 05 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid"
               06 03 "A" 06 05 "r1" 0a 01 06 03 "B" 06 05 "r2")")
        << QStringList{"A/r1", "B/r2"} << false;
    // The flag byte 1b means one sealed member plus dynamic ones. The dynamic part is a run of
    // name and value pairs that ends at the empty name 01.
    QTest::newRow("dynamic member")
        << amftest::wire(R"(09 03 01 0a 1b )" ACCOUNT_ALIAS R"( 0b "owner" 06 03 "A"
               09 "reid" 06 05 "r1" 01)")
        << QStringList{"A/r1"} << false;
    // The member extra holds a list of 1 and 2, which has to be read through to find where reid
    // begins. The second element of the outer list is the integer 7, hence the "?".
    QTest::newRow("unknown member with a nested value")
        << amftest::wire(R"(09 05 01 0a 33 )" ACCOUNT_ALIAS R"( 0b "owner" 0b "extra" 09 "reid"
               06 03 "A" 09 05 01 04 01 04 02 06 05 "r1" 04 07)")
        << QStringList{"A/r1", "?"} << false;
    // The string table holds the alias, owner, reid, A and r1, so 06 06 refers to entry 3 and 06
    // 08 to entry 4. Both must remain readable through the table after the first record has taken
    // them.
    QTest::newRow("texts by reference, the first moved into a record")
        << amftest::wire(R"(09 05 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid"
               06 03 "A" 06 05 "r1" 0a 01 06 06 06 08)")
        << QStringList{"A/r1", "A/r1"} << false;
    // The nested account is read while its parent is half done, and the parent's reid comes after
    // it, so texts gathered for the two must not mix. The final 0a 04 is object reference 2: the
    // list is 0, the parent 1 and the nested account 2.
    QTest::newRow("texts after a record nested in a member")
        << amftest::wire(R"(09 05 01 0a 43 )" ACCOUNT_ALIAS R"( 0b "owner" 07 "pin" 0b "extra"
               09 "reid" 06 03 "A" 06 05 "p1" 0a 01 06 03 "B" 06 05 "p2" 01 06 05 "r2"
               06 05 "r1" 0a 04)")
        << QStringList{"A/r1", "B/r2"} << false;
    // Three sealed members are declared, but pin and address follow as dynamic ones, and the eight
    // characters of extra belong to no field. Space worked out from the sealed texts alone does
    // not cover the later ones.
    QTest::newRow("more texts than the sealed members measured")
        << amftest::wire(R"(09 03 01 0a 3b )" ACCOUNT_ALIAS R"( 0b "owner" 0b "extra" 09 "reid"
               06 03 "A" 06 11 "XXXXXXXX" 06 05 "r1" 07 "pin" 06 05 "p1" 0f "address" 06 05 "a1"
               01)")
        << QStringList{"A/r1"} << false;
    // Lengths on the wire count UTF-8 bytes, not characters: 07 announces three bytes that become
    // two characters, and 09 announces four that become three.
    QTest::newRow("short texts beside other characters and at the end")
        << amftest::wire(R"(09 05 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid"
               06 03 "A" 06 07 c3 a9 "1" 0a 01 06 09 "B" c3 a9 "C" 06 03 "2")")
        << QStringList{"A/\u00e91", "B\u00e9C/2"} << false;
    // Object reference 02 means entry 1 of the object table, the account just read; entry 0 is the
    // list around it. Both elements must yield the very same record, not an equal one.
    QTest::newRow("object reference")
        << amftest::wire(R"(09 05 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid"
               06 03 "A" 06 05 "r1" 0a 02)")
        << QStringList{"A/r1", "A/r1"} << true;
    // The object refers to itself while it is still being read. An object is no text, so owner
    // stays unset and the record comes out blank.
    QTest::newRow("member refers to its own object")
        << amftest::wire(R"(09 03 01 0a 13 )" ACCOUNT_ALIAS R"( 0b "owner" 0a 02)")
        << QStringList{"-/-"} << false;
}

void TestRecords::typedObjectsStraightFromTheWire()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QFETCH(bool, sameRecord);
    ReaAccount::_initRemoteClassAlias();
    const auto r = amf::Decoder::decodeAmf3(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(ownersAndReids(r.value), expected);
    // Some rows have no object at index 1, either because the list has one element or because the
    // second is a number. The null test makes these count as not the same record.
    const amf::Object *second = r.value.at(1).object();
    QCOMPARE(second && r.value.at(0).object()->instance() == second->instance(), sameRecord);
}

void TestRecords::recordOutlivesTheValueTree()
{
    // The record shares its node's allocation: it keeps the node alive on its own, and the
    // two are freed together once neither is held.
    ReaAccount::_initRemoteClassAlias();
    auto r = amf::Decoder::decodeAmf3(amftest::wire(
        R"(09 03 01 0a 23 )" ACCOUNT_ALIAS R"( 0b "owner" 09 "reid" 06 03 "A" 06 05 "r1")"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    // A weak pointer watches the node without keeping it alive, so expired() tells when the last
    // real holder has let go.
    std::weak_ptr<amf::Complex> node = r.value.at(0).node();
    auto account = std::dynamic_pointer_cast<ReaAccount>(r.value.at(0).object()->instance());
    QVERIFY(account);
    // A copy of the node lives outside the allocation, yet reads the same record.
    auto copy = std::make_shared<amf::Object>(*r.value.at(0).object());
    // Drops the result and the value tree with it; from here the account and the copy are what
    // keep the original node.
    r = {};
    QVERIFY(!node.expired());
    QCOMPARE(account->owner(), Text("A"));
    account.reset();
    QVERIFY(!node.expired()); // held by the copy
    auto copied = std::dynamic_pointer_cast<ReaAccount>(copy->instance());
    QVERIFY(copied);
    QCOMPARE(copied->reid(), Text("r1"));
    copy.reset();
    // The record obtained through the copy is now the sole holder, and it still keeps the original
    // node, not just the copy it was reached through.
    QVERIFY(!node.expired());
    copied.reset();
    QVERIFY(node.expired());
}

void TestRecords::manyRecordsShareAllocations()
{
    // Records of one reply sit several to an allocation: each still reads as its own, one
    // held on its own keeps what it needs, and all are freed once none is held.
    ReaAccount::_initRemoteClassAlias();
    constexpr int Count = 300;
    QList<Value> accounts;
    for (int i = 0; i < Count; ++i) {
        // The number is padded to seven digits, so record 42 gets the reid 0000042. Distinct
        // owners and reids would expose a record that reads its neighbour's texts.
        accounts.append(Value(std::make_shared<amf::Object>(
            QString::fromLatin1(ReaAccount::Alias),
            QList<amf::Member>{{"owner", QStringLiteral("OWNER %1").arg(i)},
                               {"county", "TARV"}, // by reference after the first
                               {"reid", QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))}})));
    }
    auto r = amf::Decoder::decodeAmf3(
        amf::Encoder::encodeAmf3(Value(std::make_shared<amf::Array>(accounts))));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QList<std::weak_ptr<amf::Complex>> nodes;
    QList<std::shared_ptr<ReaAccount>> records;
    for (const Value &item : r.value.list()) {
        // The nodes are noted as weak pointers, so this list does not itself prolong their lives.
        nodes.append(item.node());
        records.append(std::dynamic_pointer_cast<ReaAccount>(item.object()->instance()));
    }
    QCOMPARE(records.size(), Count);
    for (int i = 0; i < Count; ++i) {
        QVERIFY(records[i]);
        QCOMPARE(records[i]->owner(), Text(QStringLiteral("OWNER %1").arg(i)));
        QCOMPARE(records[i]->county(), Text("TARV"));
        QCOMPARE(records[i]->reid(), Text(QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))));
        QVERIFY(!records[i]->pin());
    }
    // Number 150 has neighbours on both sides, so releasing the others tests an account from the
    // middle of the run.
    std::shared_ptr<ReaAccount> kept = records[Count / 2];
    records.clear();
    r = {};
    QCOMPARE(kept->owner(), Text(QStringLiteral("OWNER %1").arg(Count / 2)));
    QVERIFY(!nodes[Count / 2].expired());
    kept.reset();
    // This has to come after kept is released, since nodes that share its allocation may live as
    // long as it does.
    for (const auto &node : std::as_const(nodes))
        QVERIFY(node.expired());
}

void TestRecords::recordTextsAreOrdinaryStrings()
{
    // A record's texts share one allocation; each still behaves as a string of its own: ends
    // in a zero, and can be changed, alone or after the others and the record are gone.
    ReaAccount::_initRemoteClassAlias();
    // The third text takes six bytes but five characters, as its first letter is two bytes in
    // UTF-8. It mixes a converted text in among plain ASCII ones.
    auto r = amf::Decoder::decodeAmf3(
        amftest::wire(R"(0a 43 )" ACCOUNT_ALIAS R"( 0b "owner" 0f "address" 07 "pin" 09 "reid"
           06 11 "SMITH, J" 06 0b "1 OAK" 06 0d c3 89 "TAPE" 06 05 "r1")"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    auto account = std::dynamic_pointer_cast<ReaAccount>(r.value.object()->instance());
    QVERIFY(account);
    const QString e = QString(QChar(0xC9)) + "TAPE";
    // QString copies share their data, so these four still refer to the record's texts until one
    // of them is changed.
    QList<QString> texts{*account->owner(), *account->address(), *account->pin(), *account->reid()};
    QCOMPARE(texts, (QList<QString>{"SMITH, J", "1 OAK", e, "r1"}));
    for (const QString &t : std::as_const(texts))
        QCOMPARE(t.utf16()[t.size()], u'\0');
    // Appending has to detach this copy first; written in place, it would alter the record's owner
    // or run into the text stored next to it.
    texts[0] += " JR"; // while the record holds the others
    QCOMPARE(account->owner(), Text("SMITH, J"));
    r = {};
    account.reset();
    // With result and record gone, growing at the end, growing at the front and shrinking each
    // take a different path through QString's storage. Squeezing asks it to give up spare room,
    // which must not free or resize memory the other texts still use.
    texts[1] += " GROVE ROAD"; // now the only holder of some of the allocation
    texts[2].prepend("T");
    texts[3].resize(1);
    texts[3].squeeze();
    QCOMPARE(texts, (QList<QString>{"SMITH, J JR", "1 OAK GROVE ROAD", "T" + e, "r"}));
}

void TestRecords::cutRepliesFailWithRecordsHalfRead()
{
    // Records and their shared texts read before the cut are let go with the error (the
    // sanitizer build checks that nothing is kept or freed twice).
    ReaAccount::_initRemoteClassAlias();
    ReaDetails::_initRemoteClassAlias();
    for (const char *file : {"search-3.bin", "details.bin"}) {
        const QByteArray bytes =
            amftest::readFile(QStringLiteral(TALVO_TEST_DATA "/broker/") + file);
        QVERIFY(!bytes.isEmpty());
        // Runs over every proper prefix, from no bytes at all to one byte short, so the cut falls
        // at each possible point inside names, values and shared texts.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const auto r = amf::Decoder::decodePacket(bytes.left(n));
            QVERIFY2(!r.ok(), qPrintable(QStringLiteral("%1 cut at %2 decoded").arg(file).arg(n)));
        }
        // The uncut reply must decode, which shows that the failures above come from the cut and
        // not from the data.
        QVERIFY(amf::Decoder::decodePacket(bytes).ok());
    }
}

// Runs the slots under a QCoreApplication, so no display or window system is needed.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
