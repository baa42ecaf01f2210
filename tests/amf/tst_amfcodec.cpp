/*
 * Tests the AMF decoder and encoder against each other, against recorded broker replies and
 * against byte sequences written by hand. The hex rows state what a value looks like on the wire,
 * and decoded values are mostly compared through a JSON form, which gives readable differences.
 * Other tests look at what JSON hides: shared nodes, reference counts, records and exact output
 * bytes. Malformed and shortened input must give an error with an offset inside the input. The
 * message helpers are checked last, from building a request up to reading it back.
 */
#include "AmfTestUtil.h"
#include "ClassRegistry.h"
#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"
#include "RemoteClass.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace amf;
using amftest::wire;

namespace {

QString brokerDir()
{
    return QStringLiteral(TALVO_TEST_DATA "/broker/");
}

// A record type of the tests' own, filled by the decoder through the alias registry.
struct TestPoint : RemoteClass
{
    QStringList seen;
    int x = 0;
    void readMember(const QString &name, const Value &value) override
    {
        seen << name;
        if (name == QLatin1String("x"))
            x = value.toInt();
    }
};

// For input that should decode: a failure is only logged, and the checks that follow in the caller
// then fail on the value returned.
Value decode3(const QByteArray &bytes)
{
    const auto r = Decoder::decodeAmf3(bytes);
    if (!r.ok())
        qWarning() << r.error;
    return r.value;
}

// Offset of the first body's value in an envelope with no headers.
qsizetype firstBodyValueOffset(const QByteArray &envelope)
{
    // Skips the version, header count and body count, two bytes each. Then come the target and
    // response URIs, each with a 16-bit length, and the body's 32-bit length. For "null" and "/1"
    // that is 6 + 6 + 4 + 4 = 20. An envelope with headers would give a wrong offset.
    qsizetype at = 6;
    const auto len16 = [&](qsizetype p) {
        return (uchar(envelope[p]) << 8) | uchar(envelope[p + 1]);
    };
    at += 2 + len16(at);
    at += 2 + len16(at);
    return at + 4;
}

} // namespace

// Qt Test calls the private slots in the order declared here, and runs a test once for each row
// that the slot with the same name plus _data adds.
class TestAmfCodec : public QObject
{
    Q_OBJECT

private slots:
    void brokerFixtures_data();
    void brokerFixtures();
    void handWrittenAmf3_data();
    void handWrittenAmf3();
    void references();
    void textsOfEveryLength();
    void cycleDecodesWithoutOwningItself();
    void sharedGraphsStayBounded();
    void smallMessageSkipsUnknownFlags();
    void typedObjectsBecomeRecords();
    void amf0Values();
    void malformed_data();
    void malformed();
    void cutReplyAtEveryOffset();
    void roundTrip();
    void encoderWritesReferencesAndTraits();
    void encoderWritesStandardUtf8();
    void encoderCutsLongNamesBetweenCharacters();
    void messagesHelpers();
};

void TestAmfCodec::brokerFixtures_data()
{
    QTest::addColumn<QString>("file");
    const QJsonObject expected =
        QJsonDocument::fromJson(amftest::readFile(brokerDir() + "expected.json")).object();
    // A missing or unreadable file parses to an empty object; without this check there would be no
    // rows to fail.
    QVERIFY(!expected.isEmpty());
    for (const QString &file : expected.keys())
        QTest::newRow(qPrintable(file)) << file;
}

// Each real broker reply decodes to its expected form, and our encoder writes its message
// back byte for byte as the broker did (traits, string references, small-form flags).
void TestAmfCodec::brokerFixtures()
{
    QFETCH(QString, file);
    const QJsonArray expected =
        QJsonDocument::fromJson(amftest::readFile(brokerDir() + "expected.json"))
            .object()
            .value(file)
            .toArray();
    const QByteArray bytes = amftest::readFile(brokerDir() + file);
    QVERIFY(!bytes.isEmpty());

    const auto r = Decoder::decodePacket(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Must hold before the loop, which indexes the bodies by the expected count.
    QCOMPARE(r.value.bodies.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Body &body = r.value.bodies[i];
        QCOMPARE(body.targetUri, expected[i]["target"].toString());
        QString why;
        QVERIFY2(
            amftest::sameJson(amftest::toJson(body.value), expected[i]["message"], "message", &why),
            qPrintable(why));
    }

    // The comparison runs to the end of the file, so it holds for a reply without envelope headers
    // whose first body is also its last. Hex text makes a mismatch readable.
    const qsizetype at = firstBodyValueOffset(bytes);
    QCOMPARE(Encoder::encodeAmf0(r.value.bodies[0].value).toHex(' '), bytes.mid(at).toHex(' '));
}

void TestAmfCodec::handWrittenAmf3_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("json");

    // Integers take 7 bits from each of up to three bytes, whose high bit says that more follows,
    // and 8 bits from a fourth. So 81 00 is 1 * 128 + 0, and bf ff ff ff is 2^28 - 1, the largest
    // positive value in 29 bits.
    QTest::newRow("zero") << wire("04 00") << "0";
    QTest::newRow("int 127") << wire("04 7f") << "127";
    QTest::newRow("int 128") << wire("04 81 00") << "128";
    QTest::newRow("int max") << wire("04 bf ff ff ff") << "268435455";
    QTest::newRow("int -1") << wire("04 ff ff ff ff") << "-1";
    // The top bit of the 29 is the sign: c0 80 80 00 gives 2^28, less 2^29 is -268435456.
    QTest::newRow("int min") << wire("04 c0 80 80 00") << "-268435456";
    // With more input after them, as inside a reply (the last ones near the end).
    QTest::newRow("ints of each length, then more")
        << wire("09 11 01 04 bf ff ff ff 04 81 00 04 82 80 00 04 ff ff ff ff 04 7f 04 00 04 00 04 "
                "00")
        << "[268435455,128,32768,-1,127,0,0,0]";
    QTest::newRow("double") << wire("05 3f f8 00 00 00 00 00 00") << "1.5";
    // JSON has no undefined, so the last element is expected as null like the one before it.
    QTest::newRow("true/false/null/undefined")
        << wire("09 09 01 03 02 01 00") << "[true,false,null,null]";
    QTest::newRow("empty string") << wire("06 01") << "\"\"";
    // The low bit of a length marks inline data and the rest is the count in bytes: 05 is 2 * 2 +
    // 1, two bytes for one character.
    QTest::newRow("two-byte utf-8") << wire("06 05 c3 89") << "\"\u00c9\"";
    // Each half of the pair is coded by itself: ed a0 bd is U+D83D and ed b8 80 is U+DE00. The
    // decoder must join them into one character, the same as the four-byte form in the next row.
    QTest::newRow("surrogates as two 3-byte sequences")
        << wire("06 0d ed a0 bd ed b8 80") << "\"\U0001F600\"";
    QTest::newRow("four-byte utf-8") << wire("06 09 f0 9f 98 80") << "\"\U0001F600\"";
    // The double backslash leaves the escape to the JSON parser; a real NUL would end the C string
    // on its way into the QString column.
    QTest::newRow("java's two-byte NUL") << wire("06 05 c0 80") << "\"\\u0000\"";
    // A byte that is not UTF-8 becomes U+FFFD and does not fail the whole decode.
    QTest::newRow("bad byte") << wire("06 03 ff") << "\"\ufffd\"";
    QTest::newRow("dense array") << wire("09 05 01 04 01 06 03 \"a\"") << "[1,\"a\"]";
    // The named part comes first and ends at an empty name (01); the dense elements follow it.
    QTest::newRow("array with associative part") << wire("09 03 03 \"k\" 04 01 01 04 02") << "[2]";
    // 0b is binary 1011: inline object, inline traits, not externalizable, dynamic, no sealed
    // members. The empty class name follows, then name and value pairs up to an empty name.
    QTest::newRow("anonymous dynamic object")
        << wire("0a 0b 01 03 \"a\" 04 05 03 \"b\" 01 01") << R"({"a":5,"b":null})";
    // The count of sealed members starts at bit 4: 23 is 2 * 16 + 3, two members and not dynamic.
    // All names come first, then the values in the same order.
    QTest::newRow("typed sealed object") << wire("0a 23 05 \"Pt\" 03 \"x\" 03 \"y\" 04 01 04 02")
                                         << R"({"$class":"Pt","x":1,"y":2})";
    QTest::newRow("sealed and dynamic")
        << wire("0a 1b 01 03 \"x\" 04 01 03 \"z\" 04 03 01") << R"({"x":1,"z":3})";
    QTest::newRow("date") << wire("08 01 42 72 5e 72 e7 80 00 00")
                          << R"({"$date":"2010-01-01T00:00:00.000Z"})";
    QTest::newRow("byte array") << wire("0c 07 01 02 03") << R"({"$bytes":"010203"})";
    QTest::newRow("xml") << wire("0b 09 \"<a/>\"") << "\"<a/>\"";
    QTest::newRow("xml document") << wire("07 09 \"<b/>\"") << "\"<b/>\"";
    // After the count comes one byte for the fixed-length flag, then raw four-byte items without
    // markers.
    QTest::newRow("vector int") << wire("0d 05 00 00 00 00 01 ff ff ff ff") << "[1,-1]";
    QTest::newRow("vector uint") << wire("0e 03 01 ff ff ff ff") << "[4294967295]";
    QTest::newRow("vector double") << wire("0f 03 00 3f f8 00 00 00 00 00 00") << "[1.5]";
    // Unlike the numeric vectors, this one names its element type before the items, and each item
    // has its own marker.
    QTest::newRow("vector object") << wire("10 05 00 05 \"Pt\" 06 03 \"z\" 01") << "[\"z\",null]";
    // 07 sets the externalizable bit, so no member names follow: the class itself defines its
    // content, here a single value, the source array.
    QTest::newRow("array collection")
        << wire("0a 07 43 \"flex.messaging.io.ArrayCollection\" 09 03 01 04 07")
        << R"({"$class":"flex.messaging.io.ArrayCollection","source":[7]})";
    QTest::newRow("object proxy")
        << wire("0a 07 3b \"flex.messaging.io.ObjectProxy\" 0a 0b 01 03 \"a\" 04 01 01")
        << R"({"$class":"flex.messaging.io.ObjectProxy","object":{"a":1}})";
}

void TestAmfCodec::handWrittenAmf3()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, json);
    const auto r = Decoder::decodeAmf3(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The row's text may be a bare number or string, which QJsonDocument does not take at the top
    // level; hence the array around it.
    const QJsonValue want = QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0);
    QString why;
    QVERIFY2(amftest::sameJson(amftest::toJson(r.value), want, "value", &why), qPrintable(why));
}

void TestAmfCodec::references()
{
    // [Pt{x:1}, Pt{x:2} by traits reference, the first again by object reference,
    //  "ab", "ab" by string reference, a dictionary]
    const Value v = decode3(wire(R"(09 0d 01
        0a 13 05 "Pt" 03 "x" 04 01
        0a 01 04 02
        0a 02
        06 05 "ab" 06 04
        11 03 00 06 03 "k" 04 01)"));
    // The reference numbers: the outer array is object 0 and the first Pt object 1, so 0a 02 (1 *
    // 2) is that Pt. The strings are "Pt" 0, "x" 1 and "ab" 2, so 06 04 is "ab". In 0a 01 the
    // object is inline but its traits are reference 0.
    QCOMPARE(v.list().size(), 6);
    QCOMPARE(v.at(1)["x"].toInt(), 2);
    QCOMPARE(v.at(1).object()->className, QStringLiteral("Pt"));
    // The same node, not an equal copy: identity has to survive decoding.
    QCOMPARE(v.at(2).node(), v.at(0).node());
    QCOMPARE(v.at(4).toString(), QStringLiteral("ab"));
    QCOMPARE(v.at(5).dictionary()->entries.size(), 1);
    QCOMPARE(v.at(5).dictionary()->entries[0].first.toString(), QStringLiteral("k"));

    // Class and member names share the string table with values.
    const Value shared = decode3(wire(R"(09 05 01 06 05 "Pt" 0a 13 00 03 "x" 06 00)"));
    // "Pt" enters the table as a plain value, then serves as the class name (00) and as the
    // member's value (06 00).
    QCOMPARE(shared.at(1).object()->className, QStringLiteral("Pt"));
    QCOMPARE(shared.at(1)["x"].toString(), QStringLiteral("Pt"));
}

void TestAmfCodec::textsOfEveryLength()
{
    // ASCII texts are widened eight bytes at a time: every length, with a two- or a three-byte
    // character at every place, inline and by reference (decoded from the table's bytes).
    for (int length = 1; length <= 20; ++length) {
        // -1 matches no index and leaves the text pure ASCII.
        for (int at = -1; at < length; ++at) {
            for (const QChar other : {QChar(0xE9), QChar(0x20AC)}) {
                QString text;
                for (int i = 0; i < length; ++i)
                    text += i == at ? other : QChar(u'a' + i);
                const QByteArray bytes = Encoder::encodeAmf3(
                    Value(std::make_shared<Array>(QList<Value>{Value(text), Value(text)})));
                const Value v = decode3(bytes);
                QCOMPARE(v.at(0).toString(), text);
                QCOMPARE(v.at(1).toString(), text);
            }
        }
    }
    // The length is written as 300 * 2 + 1 = 601, above the 127 that fits one byte; the texts
    // above stay below that.
    const QString longText(300, QChar(u'x')); // a two-byte length
    QCOMPARE(decode3(Encoder::encodeAmf3(Value(longText))).toString(), longText);
}

void TestAmfCodec::cycleDecodesWithoutOwningItself()
{
    // An object whose member refers to the object itself.
    const Value v = decode3(wire(R"(0a 13 01 09 "self" 0a 00)"));
    QVERIFY(v.isObject());
    const Value self = v["self"];
    QCOMPARE(self.node(), v.node());
    // An owning member would make this 3, and the object would then keep itself alive for good.
    // `self` is still in scope here and adds no share either, so a value read from a cycle depends
    // on the root being held.
    QCOMPARE(v.node().use_count(), 2); // v and the local copy from node(), not the member
    // The encoder writes it back as a reference to itself.
    QCOMPARE(Encoder::encodeAmf3(v), wire(R"(0a 13 01 09 "self" 0a 00)"));
}

// References let a small input stand for a huge tree; walking it must stay bounded.
void TestAmfCodec::sharedGraphsStayBounded()
{
    // A dictionary whose key is the dictionary itself, a collection holding itself.
    const Value dict = decode3(wire("11 03 00 11 00 04 01"));
    QCOMPARE(dict.type(), Type::Dictionary);
    // The walk must stop at the key that leads back to the dictionary, yet keep the entry.
    QCOMPARE(dict.toVariant().toMap().size(), 1);
    const Value self = decode3(wire(R"(0a 07 43 "flex.messaging.io.ArrayCollection" 0a 00)"));
    // The collection is its own source, so looking for the list inside it would go round forever;
    // an empty list and an invalid variant are the answers.
    QVERIFY(self.list().isEmpty());
    QVERIFY(!self.toVariant().isValid());

    // 60 levels of arrays, each holding the level below twice (inline, then by reference):
    // 2^60 paths through 60 nodes.
    QByteArray bytes;
    // Opens 60 arrays of two elements, one inside the other; the outermost gets object number 0
    // and the innermost 59.
    for (int i = 0; i < 60; ++i)
        bytes += wire("09 05 01");
    bytes += wire("04 01 04 01");
    // Closes them from the inside out: array 58 gets a reference to 59 as its second element, and
    // so on until array 0 refers to 1. The largest number written is 59 * 2 = 118, so one byte is
    // enough.
    for (int level = 59; level >= 1; --level) {
        bytes += '\x09';
        bytes += char(level << 1);
    }
    const auto r = Decoder::decodeAmf3(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    // Only the top is looked at; the point is that the conversion finishes at all.
    QCOMPARE(r.value.toVariant().toList().size(), 2);
    // The encoder writes each shared level once.
    QCOMPARE(Encoder::encodeAmf3(r.value).size(), bytes.size());
}

void TestAmfCodec::smallMessageSkipsUnknownFlags()
{
    // DSK: byte 0 body, byte 1 with an unknown bit 2 (one value to skip); async level none;
    // acknowledge level with a second flag byte whose bit 0 carries one more value.
    const Value v = decode3(wire(R"(09 05 01
        0a 07 07 "DSK" 81 04 04 01 06 03 "q" 00 80 01 04 09
        04 07)"));
    QCOMPARE(v.list().size(), 2);
    const Object *dsk = v.at(0).object();
    QVERIFY(dsk);
    // The skipped "q" must not show up as a member.
    QCOMPARE(dsk->members.size(), 1);
    QCOMPARE(dsk->members[0].name, QStringLiteral("body"));
    // Reads as 7 only if both unknown values were consumed exactly; one byte too few or too many
    // would shift it.
    QCOMPARE(v.at(1).toInt(), 7);
}

void TestAmfCodec::typedObjectsBecomeRecords()
{
    QVERIFY(
        ClassRegistry::registerClassAlias("test.Pt", [] { return std::make_shared<TestPoint>(); }));
    // A second registration under the same alias is refused. Its factory returns null, so had it
    // replaced the first, the instance check below would fail.
    QVERIFY(!ClassRegistry::registerClassAlias("test.Pt", [] { return nullptr; }));
    QVERIFY(ClassRegistry::isRegistered("test.Pt"));

    const Value v =
        decode3(wire(R"(09 05 01 0a 23 0f "test.Pt" 03 "y" 03 "x" 04 01 04 09 0a 01 04 03 04 04)"));
    // Both objects share one set of traits, the second by reference, and each still needs a record
    // of its own.
    auto first = std::dynamic_pointer_cast<TestPoint>(v.at(0).object()->instance());
    auto second = std::dynamic_pointer_cast<TestPoint>(v.at(1).object()->instance());
    QVERIFY(first && second);
    QCOMPARE(first->x, 9);
    // Members arrive in the order of the traits, y before x, not in the order of the struct's
    // fields.
    QCOMPARE(first->seen, QStringList({"y", "x"}));
    QCOMPARE(second->x, 4);

    // The alias is still registered here, so the missing instance is due to the option alone.
    Decoder::Options plain;
    plain.createRecords = false;
    const auto r = Decoder::decodeAmf3(wire(R"(0a 13 0f "test.Pt" 03 "x" 04 01)"), plain);
    QVERIFY(r.ok());
    QVERIFY(!r.value.object()->instance());
}

void TestAmfCodec::amf0Values()
{
    // One array with an element for each kind of AMF 0 value: number, boolean, string, object,
    // ECMA array, typed object, reference, date with a 16-bit zone, long string with a 32-bit
    // length, and a switch to AMF 3 (11).
    const auto r = Decoder::decodeAmf0(wire(R"(0a 00 00 00 0a
        00 40 09 00 00 00 00 00 00
        01 01
        02 00 02 "hi"
        03 00 01 "a" 05 00 00 09
        08 00 00 00 01 00 01 "k" 06 00 00 09
        10 00 02 "Pt" 00 01 "x" 00 3f f0 00 00 00 00 00 00 00 00 09
        07 00 01
        0b 42 72 5e 72 e7 80 00 00 00 00
        0c 00 00 00 01 "L"
        11 0a 0b 01 03 "z" 04 02 01)"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    const Value v = r.value;
    QCOMPARE(v.list().size(), 10);
    QCOMPARE(v.at(0).toDouble(), 3.125);
    QCOMPARE(v.at(1).toBool(), true);
    QCOMPARE(v.at(2).toString(), QStringLiteral("hi"));
    QVERIFY(v.at(3)["a"].isNull());
    // An ECMA array becomes an array whose named part holds the entries, here one whose value is
    // undefined.
    QVERIFY(v.at(4)["k"].isUndefined() && v.at(4).isArray());
    QCOMPARE(v.at(5).object()->className, QStringLiteral("Pt"));
    QCOMPARE(v.at(5)["x"].toDouble(), 1.0);
    QCOMPARE(v.at(6).node(), v.at(3).node()); // AMF 0 reference 1: the strict array is 0
    QCOMPARE(v.at(7).toDateTime(), QDateTime(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(v.at(8).toString(), QStringLiteral("L"));
    QCOMPARE(v.at(9)["z"].toInt(), 2);

    // Plain AMF 0 encoding reads back the same.
    const QByteArray plain = Encoder::encodeAmf0(v, Encoder::Amf0Mode::Plain);
    const auto back = Decoder::decodeAmf0(plain);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(amftest::toJson(back.value), amftest::toJson(v));
}

void TestAmfCodec::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty") << QByteArray() << "input ends inside a value";
    // Each row gives a part of the expected message. Counts and offsets are included where they
    // show which check refused the input.
    QTest::newRow("unknown marker") << wire("12") << "unknown AMF 3 marker 0x12 at offset 0";
    QTest::newRow("string past the end") << wire("06 21 \"ab\"") << "text of 16 bytes runs past";
    QTest::newRow("string reference out of range")
        << wire("09 05 01 06 03 \"a\" 06 02") << "string reference 1 out of range (1 strings read)";
    // 04 is 2 * 2, object 2, while the array that is still being read is the one object so far.
    QTest::newRow("object reference out of range")
        << wire("09 03 01 0a 04") << "object reference 2 out of range (1 objects read) at offset 3";
    // The low bits of 05 are 01: inline object, traits by reference, number 05 >> 2 = 1.
    QTest::newRow("traits reference out of range")
        << wire("0a 05") << "traits reference 1 out of range";
    // bf ff ff ff is 268435455, shifted right by one 134217727. The message names this count, so
    // the refusal comes from comparing it with the input left, not from running out element by
    // element.
    QTest::newRow("array count beyond the input")
        << wire("09 bf ff ff ff 01") << "array of 134217727 elements runs past";
    // The traits count sits above four flag bits: 0x0FFFFFF3 >> 4 = 16777215.
    QTest::newRow("traits count beyond the input")
        << wire("0a bf ff ff f3 01") << "traits of 16777215 members runs past";
    QTest::newRow("byte array past the end") << wire("0c 09 01") << "byte array of 4 bytes";
    // Two doubles need 16 bytes; after the count there are the flag byte and only 8 more.
    QTest::newRow("vector of doubles past the end")
        << wire("0f 05 00 00 00 00 00 00 00 00 00") << "vector of 2 elements";
    QTest::newRow("dictionary past the end") << wire("11 07 00 04 01") << "dictionary of 3 entries";
    // The wire gives no length for externalizable content, so an unknown class cannot be skipped
    // and has to end the decode.
    QTest::newRow("unknown externalizable")
        << wire("0a 07 09 \"Blob\" 04 01") << "unknown externalizable class \"Blob\"";
    // Each byte turns into the start of a one-element array, giving 300 arrays inside one another
    // and a null in the middle. The limit turns input that could exhaust the stack into an
    // ordinary error.
    QTest::newRow("deep nesting") << QByteArray(300, '\x09').replace("\x09", "\x09\x03\x01") +
                                         "\x01"
                                  << "nesting deeper than 256";
    QTest::newRow("trailing bytes")
        << wire("04 01 04") << "1 unread bytes after the end at offset 2";
    QTest::newRow("cut double") << wire("05 3f f0") << "input ends inside a value";
}

void TestAmfCodec::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto r = Decoder::decodeAmf3(bytes);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    // The offset in the text and the one in the result must agree.
    QVERIFY(r.error.contains(QStringLiteral("at offset %1").arg(r.offset)));
}

// A real reply cut short anywhere gives an error, never a value and never a crash.
void TestAmfCodec::cutReplyAtEveryOffset()
{
    for (const char *file : {"search-3.bin", "fault.bin", "details.bin"}) {
        const QByteArray bytes = amftest::readFile(brokerDir() + file);
        QVERIFY(!bytes.isEmpty());
        // Stops one short of the full size, since the whole reply does decode.
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            const auto r = Decoder::decodePacket(bytes.left(n));
            QVERIFY2(!r.ok(), qPrintable(QStringLiteral("%1 cut at %2 decoded").arg(file).arg(n)));
            QVERIFY(r.offset >= 0 && r.offset <= n);
        }
    }
    // An AMF 0 strict array that claims more elements than the input holds.
    const auto r = Decoder::decodeAmf0(wire("0a ff ff ff ff 05"));
    QVERIFY(r.error.contains("strict array of 4294967295 elements runs past"));
}

void TestAmfCodec::roundTrip()
{
    auto dict = std::make_shared<Dictionary>();
    dict->entries.append({Value(1), Value("one")});
    auto vec = std::make_shared<Vector>();
    vec->kind = Vector::Double;
    vec->items = {Value(0.5), Value(-2.0)};
    auto arr = std::make_shared<Array>();
    arr->associative.append({"name", Value("x")});
    // The first two are one step outside the 29-bit range, which runs from -(1 << 28) to (1 << 28)
    // - 1.
    arr->dense = {Value(1 << 28),
                  Value(-(1 << 28) - 1),
                  Value(QString::fromUtf8("\xf0\x9f\x98\x80 é")),
                  Value::date(1234.0),
                  Value::byteArray("\x00\x01"),
                  Value(dict),
                  Value(vec),
                  Value::xml("<x/>"),
                  messages::arrayCollection({Value(1), Value(2)}),
                  messages::objectProxy(Value::null())};
    const Value v(arr);
    const QByteArray bytes = Encoder::encodeAmf3(v);
    const auto r = Decoder::decodeAmf3(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(amftest::toJson(r.value), amftest::toJson(v));
    // Checked by itself, since the JSON comparison does not cover the named part: the row with an
    // associative part above expects just "[2]".
    QCOMPARE(r.value["name"].toString(), QStringLiteral("x"));
    // Integers outside 29 bits travel as doubles.
    QCOMPARE(r.value.at(0).type(), Type::Double);
    QCOMPARE(r.value.at(0).toDouble(), double(1 << 28));
    QCOMPARE(r.value.at(1).toDouble(), double(-(1 << 28) - 1));
    // Characters beyond the BMP are written as standard 4-byte UTF-8: the broker reads
    // requests with a strict decoder.
    QVERIFY(bytes.contains(wire("f0 9f 98 80")));
    // The first three bytes are the high half of the pair, which would appear if the halves were
    // written separately.
    QVERIFY(!bytes.contains(wire("ed a0 bd")));
}

// Every kind of text the app sends: AMF 3 and AMF 0 strings, member and class names, the
// envelope's URIs. A lone surrogate has no 4-byte form and keeps its 3 bytes.
void TestAmfCodec::encoderWritesStandardUtf8()
{
    const QString face = QStringLiteral("O\U0001F600");
    const QByteArray four = "O\xf0\x9f\x98\x80";
    auto object = std::make_shared<Object>(face, QList<Member>{{face, Value(face)}});
    Packet packet;
    packet.bodies.append({face, face, Value(face)});
    const QList<QByteArray> written{Encoder::encodeAmf3(Value(face)),
                                    Encoder::encodeAmf0(Value(face)),
                                    Encoder::encodeAmf3(Value(object)),
                                    Encoder::encodeAmf0(Value(object), Encoder::Amf0Mode::Plain),
                                    Encoder::encodePacket(packet)};
    for (const QByteArray &bytes : written) {
        QVERIFY2(bytes.contains(four), bytes.toHex(' ').constData());
        // A surrogate written in three bytes starts with ed, so one such byte means that some text
        // took another path through the encoder.
        QVERIFY(!bytes.contains("\xed"));
    }
    // The length is in bytes, not in UTF-16 units: 1 for "O" and 4 for the face, where QString
    // counts 3 units.
    QCOMPARE(Encoder::textLength(face), 5);
    QCOMPARE(Decoder::decodeAmf3(written[0]).value.toString(), face);
    QCOMPARE(Encoder::encodeText(QString(QChar(0xD83D))), QByteArray("\xed\xa0\xbd"));
}

void TestAmfCodec::encoderCutsLongNamesBetweenCharacters()
{
    // AMF 0 names have a 16-bit length: one too long loses the character that crosses it,
    // not half of it.
    const QString fits(0xFFFF, QChar(u'a'));
    // 65534 letters and a three-byte character make 65537 bytes. The cut falls inside the last
    // character, so 65534 bytes remain, not the 65535 there is room for.
    const QString crosses = QString(0xFFFE, QChar(u'a')) + QChar(0x20AC);
    for (const QString &name : {fits, crosses}) {
        auto object = std::make_shared<Object>(QString(), QList<Member>{{name, Value(1)}});
        const auto r =
            Decoder::decodeAmf0(Encoder::encodeAmf0(Value(object), Encoder::Amf0Mode::Plain));
        QVERIFY2(r.ok(), qPrintable(r.error));
        const Object *o = r.value.object();
        QVERIFY(o);
        // The name is what counts here, so either list of members is accepted.
        const QList<Member> &members = o->members.isEmpty() ? o->dynamicMembers : o->members;
        QCOMPARE(members.size(), 1);
        QCOMPARE(members[0].name, name == fits ? fits : QString(0xFFFE, QChar(u'a')));
    }
}

void TestAmfCodec::encoderWritesReferencesAndTraits()
{
    auto a = std::make_shared<Object>("Pt", QList<Member>{{"x", Value("ab")}});
    // Equal to `a` in content but another node: it may share the traits and strings of `a`, not
    // become a reference to it.
    auto b = std::make_shared<Object>("Pt", QList<Member>{{"x", Value("ab")}});
    auto list = std::make_shared<Array>(QList<Value>{Value(a), Value(b), Value(a)});
    // The list is object 0 and `a` object 1, so the last element is 0a 02. The second is 0a 01,
    // inline with traits 0, and its "ab" is string 2 after "Pt" and "x", written 06 04.
    QCOMPARE(Encoder::encodeAmf3(Value(list)).toHex(' '),
             wire(R"(09 07 01 0a 13 05 "Pt" 03 "x" 06 05 "ab" 0a 01 06 04 0a 02)").toHex(' '));
}

void TestAmfCodec::messagesHelpers()
{
    const QString id = messages::createMessageId();
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(id)
                .hasMatch());
    // The byte form used by small messages must give back the same text, upper case and dashes
    // included, since ids are compared as text.
    QCOMPARE(messages::uuidText(messages::uuidBytes(id)), id);

    // The small acknowledgement with ids as bytes reads like the full one.
    messages::Acknowledgement ack;
    ack.body = messages::arrayCollection({Value("r")});
    ack.correlationId = id;
    ack.clientId = "99999999-8888-7777-6666-555555555555";
    ack.headers = {{"DSId", Value("S1")}};
    // The same accessors have to work on both forms, so callers need not know which one was sent.
    for (bool small : {true, false}) {
        const auto r = Decoder::decodeAmf3(Encoder::encodeAmf3(messages::acknowledge(ack, small)));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(messages::isAcknowledgement(r.value));
        QCOMPARE(messages::correlationId(r.value), id);
        QCOMPARE(messages::clientId(r.value), ack.clientId);
        QCOMPARE(messages::header(r.value, "DSId").toString(), QStringLiteral("S1"));
        QCOMPARE(messages::body(r.value).list().at(0).toString(), QStringLiteral("r"));
    }

    const Value ping = messages::ping();
    QCOMPARE(ping["operation"].toInt(), 5);
    QCOMPARE(messages::header(ping, "DSId").toString(), QStringLiteral("nil"));
    const Value call = messages::remotingMessage("PropertyService", "GetDeeds", {Value("")}, "S1");
    QCOMPARE(call.object()->className, QStringLiteral("flex.messaging.messages.RemotingMessage"));
    QCOMPARE(call["body"].list().size(), 1);
    QCOMPARE(call["body"].at(0).toString(), QString());
    // An empty argument must stay a string; toString() alone would not tell it from null.
    QVERIFY(call["body"].at(0).isString());

    // A request body: an AMF 0 strict array of one element that switches to AMF 3.
    Packet p;
    p.bodies.append({"null", "/1", Value(std::make_shared<Array>(QList<Value>{call}))});
    const QByteArray bytes = Encoder::encodePacket(p);
    QVERIFY(bytes.startsWith(wire(R"(00 03 00 00 00 01 00 04 "null" 00 02 "/1")")));
    // 0a and a count of 1 are the strict array, 11 switches to AMF 3, and the second 0a is the AMF
    // 3 object marker. The same byte has a different meaning on each side of the switch.
    QCOMPARE(bytes.mid(firstBodyValueOffset(bytes), 7), wire("0a 00 00 00 01 11 0a"));
    const auto back = Decoder::decodePacket(bytes);
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.value.bodies[0].value.at(0)["operation"].toString(), QStringLiteral("GetDeeds"));

    messages::Error e;
    e.faultCode = "Server.Processing";
    e.faultString = "boom";
    const Value err = messages::errorMessage(e);
    QVERIFY(messages::isErrorMessage(err));
    // A detail that was not set travels as null, not as an empty string.
    QVERIFY(err["faultDetail"].isNull());
}

// Runs with a QCoreApplication, so no display is needed. The include below it brings in the moc
// output, which a Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(TestAmfCodec)
#include "tst_amfcodec.moc"
