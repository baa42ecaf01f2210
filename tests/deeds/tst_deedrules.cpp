// The rules behind the deeds, photos and address screens: a deed's row text and document
// address, the city list's two lines, and how a photo fits its frame.
#include "BrisvelAddress.h"
#include "BrisvelAddressView.h"
#include "Deed.h"
#include "DeedListModel.h"
#include "DeedView.h"
#include "PhotoViewPicture.h"
#include "ServerAddresses.h"

#include <QtTest>

// Table-driven Qt Test cases check four pure rules by exact result: a deed's row text, a
// document's address, a city address label and a picture's fitted rectangle. Each test slot has a
// partner ending in _data that fills a table of named rows; Qt Test runs the partner first, then
// calls the test once per row. QFETCH reads the current row by column name, so names and types
// must agree on both sides. Text needs this metatype declaration before it can be a column type.
Q_DECLARE_METATYPE(Text)

class TestDeedRules : public QObject
{
    Q_OBJECT
private slots:
    void deedRowText_data();
    void deedRowText();
    void documentAddress_data();
    void documentAddress();
    void cityAddressLines_data();
    void cityAddressLines();
    void letterbox_data();
    void letterbox();
};

void TestDeedRules::deedRowText_data()
{
    // Each row streams its values in the order the columns are added here, so a new column means
    // changing every row too.
    QTest::addColumn<Text>("book");
    QTest::addColumn<Text>("page");
    QTest::addColumn<Text>("date");
    QTest::addColumn<QString>("expected");
    // The date is the service's text, not read as a date.
    QTest::newRow("all") << Text("012345") << Text("0678") << Text("3/7/2004 00:00")
                         << "Book: 012345 Page: 0678 Date: 3/7/2004 00:00";
    // Missing values leave the labels and their spaces in place, hence the two spaces after
    // "Book:".
    QTest::newRow("none") << Text() << Text() << Text() << "Book:  Page:  Date: ";
}

void TestDeedRules::deedRowText()
{
    QFETCH(Text, book);
    QFETCH(Text, page);
    QFETCH(Text, date);
    QFETCH(QString, expected);
    Deed deed;
    deed.setDeedBook(book);
    deed.setDeedPage(page);
    deed.setDeedDate(date);
    QCOMPARE(DeedListModel::rowText(deed), expected);
}

void TestDeedRules::documentAddress_data()
{
    QTest::addColumn<QUrl>("countyWeb");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("deed") << QUrl("http://county.example:8417") << "2004017"
                          << "http://county.example:8417/tarnivel/pdfview.aspx?RecordDate=&docid="
                             "2004017";
    // The base's trailing slash must not double the one before "tarnivel".
    QTest::newRow("map, base with slash")
        << QUrl("http://county.example/") << "BM2001-0042"
        << "http://county.example/tarnivel/pdfview.aspx?RecordDate=&docid=BM2001-0042";
    // The base's own path, /web, is kept in front of the fixed path, not replaced by it.
    QTest::newRow("base with a path") << QUrl("https://county.example/web") << "7"
                                      << "https://county.example/web/tarnivel/"
                                         "pdfview.aspx?RecordDate=&docid=7";
    // A number is the server's text: it cannot add parameters of its own.
    QTest::newRow("encoded") << QUrl("http://county.example") << "12&docid=9 x#"
                             << "http://county.example/tarnivel/pdfview.aspx?RecordDate=&docid="
                                "12%26docid%3D9%20x%23";
}

void TestDeedRules::documentAddress()
{
    QFETCH(QUrl, countyWeb);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    Settings settings;
    settings.countyWeb = countyWeb;
    // FullyEncoded keeps the escapes visible; the default form would show %20 as a plain space and
    // the encoded row would not match.
    QCOMPARE(ServerAddresses::deedDocument(settings, number).toString(QUrl::FullyEncoded),
             expected);
}

void TestDeedRules::cityAddressLines_data()
{
    QTest::addColumn<Text>("address");
    QTest::addColumn<Text>("suite");
    QTest::addColumn<Text>("type");
    QTest::addColumn<QString>("expected");
    const Text street("1204 OAK GROVE RD");
    QTest::newRow("no suite") << street << Text() << Text("RESIDENTIAL")
                              << "1204 OAK GROVE RD\n(RESIDENTIAL)";
    // An empty suite must give the same label as a default-constructed one: no comma and no
    // "Suite".
    QTest::newRow("empty suite") << street << Text("") << Text("RESIDENTIAL")
                                 << "1204 OAK GROVE RD\n(RESIDENTIAL)";
    QTest::newRow("blanks only") << street << Text(" \t\r\n\f ") << Text("MULTI-UNIT")
                                 << "1204 OAK GROVE RD\n(MULTI-UNIT)";
    // The test cuts the blanks; the row shows the suite as it came.
    QTest::newRow("blanks around") << street << Text("  4B\t") << Text("MULTI-UNIT")
                                   << "1204 OAK GROVE RD, Suite   4B\t\n(MULTI-UNIT)";
    // QString::trimmed() also cuts a vertical tab, so a blank test built on it would drop this
    // suite and fail the row.
    QTest::newRow("vertical tab is text") << street << Text("\v") << Text("MULTI-UNIT")
                                          << "1204 OAK GROVE RD, Suite \v\n(MULTI-UNIT)";
    QTest::newRow("empty type") << street << Text("101") << Text("")
                                << "1204 OAK GROVE RD, Suite 101\n()";
    // The line break and brackets stay even when all three values are missing.
    QTest::newRow("none") << Text() << Text() << Text() << "\n()";
}

void TestDeedRules::cityAddressLines()
{
    QFETCH(Text, address);
    QFETCH(Text, suite);
    QFETCH(Text, type);
    QFETCH(QString, expected);
    BrisvelAddress point;
    point.setAddress(address);
    point.setSuite(suite);
    point.setAddressType(type);
    // No expected label contains "LOT 4", so every row also proves that the description stays out
    // of the label.
    point.setDescr(QString("LOT 4"));
    QCOMPARE(BrisvelAddressView::myLabelFunction(point), expected);
}

void TestDeedRules::letterbox_data()
{
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QRectF>("expected");
    // Empty bands above and below, or left and right; never a cut picture.
    QTest::newRow("wide in tall") << QSizeF(640, 480) << QRectF(0, 0, 200, 400)
                                  << QRectF(0, 125, 200, 150);
    QTest::newRow("tall in wide") << QSizeF(480, 640) << QRectF(0, 0, 400, 200)
                                  << QRectF(125, 0, 150, 200);
    QTest::newRow("same shape, offset")
        << QSizeF(640, 480) << QRectF(10, 20, 320, 240) << QRectF(10, 20, 320, 240);
    // Scaling goes up as well as down: 640/64 = 10 gives 640 by 480, centred with 80 above and
    // below.
    QTest::newRow("small picture grows")
        << QSizeF(64, 48) << QRectF(0, 0, 640, 640) << QRectF(0, 80, 640, 480);
    // A default QSizeF is invalid, with both sides -1, and must yield a null rectangle, not a
    // scaled one.
    QTest::newRow("no picture") << QSizeF() << QRectF(0, 0, 200, 400) << QRectF();
}

void TestDeedRules::letterbox()
{
    QFETCH(QSizeF, picture);
    QFETCH(QRectF, area);
    QFETCH(QRectF, expected);
    QCOMPARE(PhotoViewPicture::letterbox(picture, area), expected);
}

// Supplies main() for this test program. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestDeedRules)
#include "tst_deedrules.moc"
