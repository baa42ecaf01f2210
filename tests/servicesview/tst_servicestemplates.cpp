// The services screen's text rules: the attribute templates and development-plan links, the
// catalogue reader, the packaged catalogue against the county's services map, and the rows
// built from an identify reply.
#include "MapCatalog.h"
#include "ServicesView.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using Entry = ServicesView::ServiceEntry;

// Sets just the layer id and the attributes, which are the parts of an identify result these rows
// vary. Everything else in the result keeps its default.
IdentifyResult feature(int layerId, const QVariantMap &attributes)
{
    IdentifyResult r;
    r.layerId = layerId;
    r.feature.attributes = attributes;
    return r;
}

// A row in one line: "C text", "T text", "P markup" (text row), "A url | markup" (link row).
QStringList flatten(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &v : rows) {
        const QVariantMap row = v.toMap();
        const QString type = row.value("type").toString();
        const QString label = row.value("label").toString();
        // The type is looked at before the link, so a category or title row is told by its type
        // alone. For the remaining rows it is the presence of the "url" key that counts, not its
        // value: a row with an empty url would still come out as "A".
        if (type == "category")
            out << "C " + label;
        else if (type == "title")
            out << "T " + label;
        else if (row.contains("url"))
            out << "A " + row.value("url").toString() + " | " + label;
        else
            out << "P " + label;
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. getLabel and buildRows run once
// per row of the _data slot that bears their name with "_data" added, so a new case for them is
// one more row; the other slots run once and carry their own data.
class TestServicesTemplates : public QObject
{
    Q_OBJECT
private slots:
    void getLabel_data();
    void getLabel();
    void caseOperations();
    void readConfig();
    void catalogueMatchesTheServicesMap();
    void buildRows_data();
    void buildRows();
};

// The rows come in two groups: first the filling of placeholders, then the completion of templates
// that contain "DevelopmentPlansReview/" from the CASE and CASE_YEAR attributes. In both groups an
// empty expected string means that the whole result is dropped, not that one part of it is blank.
void TestServicesTemplates::getLabel_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<QString>("expected");

    const QString plans = "http://h/DevelopmentPlansReview/";
    auto plan = [](const QVariant &caseNumber, const QVariant &year) {
        QVariantMap a;
        // An invalid QVariant, which is what {} gives here, leaves the key out of the map. That
        // makes "no year" and "no case" tests of an absent attribute, not of one present with a
        // null value.
        if (caseNumber.isValid())
            a.insert("CASE", caseNumber);
        if (year.isValid())
            a.insert("CASE_YEAR", year);
        return a;
    };

    QTest::newRow("no placeholder") << "Fire Station" << QVariantMap{} << "Fire Station";
    QTest::newRow("two filled") << "[A], [B]" << QVariantMap{{"A", "x"}, {"B", "y"}} << "x, y";
    // One placeholder without a value empties the whole text. With A = "x" and no B the result is
    // "", not "x and ".
    QTest::newRow("second has no value") << "[A] and [B]" << QVariantMap{{"A", "x"}} << QString();
    QTest::newRow("null value") << "[A]" << QVariantMap{{"A", QVariant()}} << QString();
    // A QVariant holding nullptr is valid yet null, unlike the default QVariant in the row before,
    // so a check with isValid() alone would let it through.
    QTest::newRow("json null") << "[A]" << QVariantMap{{"A", QVariant::fromValue(nullptr)}}
                               << QString();
    QTest::newRow("text null") << "x [A]" << QVariantMap{{"A", "null"}} << QString();
    // The text "null" is compared after the case change and in exact case. "NULL" lowered becomes
    // "null" and empties the label, while "null" raised becomes "NULL" and is kept as an ordinary
    // value, as is an unchanged "Null".
    QTest::newRow("NULL lowered") << "[A.lower()]" << QVariantMap{{"A", "NULL"}} << QString();
    QTest::newRow("null raised") << "[A.upper()]" << QVariantMap{{"A", "null"}} << "NULL";
    QTest::newRow("Null as it is") << "[A]" << QVariantMap{{"A", "Null"}} << "Null";
    // Zero is a value like any other, so a test for "has a value" must not rest on the number
    // being true.
    QTest::newRow("zero") << "Count [N]" << QVariantMap{{"N", 0}} << "Count 0";
    QTest::newRow("real") << "[N] ft" << QVariantMap{{"N", 2.5}} << "2.5 ft";
    QTest::newRow("whole real") << "[N]" << QVariantMap{{"N", 2010.0}} << "2010";
    QTest::newRow("proper") << "[S.proper()]" << QVariantMap{{"S", "OAK GROVE RD"}}
                            << "Oak Grove Rd";
    // Two blanks in a row must survive, so the words can't be split with empty parts skipped and
    // joined again by single blanks.
    QTest::newRow("proper keeps double blanks")
        << "[S.proper()]" << QVariantMap{{"S", "OAK  GROVE"}} << "Oak  Grove";
    // The apostrophe, the hyphen and the tab don't start a new word, so the K, the S and the R
    // after them are lowered along with the rest.
    QTest::newRow("proper: only blanks part words")
        << "[S.proper()]" << QVariantMap{{"S", "O'KELLY-SMITH\tRD"}} << "O'kelly-smith\trd";
    QTest::newRow("upper-case modifier") << "[N.UPPER()]" << QVariantMap{{"N", "oak"}} << "OAK";
    // The modifier is cut off before the attribute is looked up. The map also has a key spelled
    // "N.upper()", but the value comes from N: "x" raised to "X".
    QTest::newRow("name without its modifier")
        << "[N.upper()]" << QVariantMap{{"N", "x"}, {"N.upper()", "y"}} << "X";
    QTest::newRow("names match exactly") << "[name]" << QVariantMap{{"NAME", "x"}} << QString();
    QTest::newRow("names with blanks")
        << "[School Name]" << QVariantMap{{"School Name", "Oak"}} << "Oak";
    // An inserted value is text: its brackets are no placeholder.
    QTest::newRow("value with brackets")
        << "[A] [B]" << QVariantMap{{"A", "[B]"}, {"B", "b"}} << "[B] b";

    // CASE "SP-5-10" is split at its hyphens: SP selects the SitePlan folder and 5 is padded to
    // 005. CASE_YEAR 2010 gives the year folder and the ending 10, so the file is SP-005-10.pdf.
    QTest::newRow("worked example")
        << plans << plan("SP-5-10", 2010)
        << plans + "2010/PlansSubmittalMapsByType/SitePlan/SP-005-10.pdf";
    // The completion is triggered by the text "DevelopmentPlansReview/" in the template, not by
    // its being an address, so a label with that text is completed too.
    QTest::newRow("any template kind")
        << "See DevelopmentPlansReview/" << plan("S-12", 2012)
        << "See DevelopmentPlansReview/2012/PlansSubmittalMapsByType/Subdivision/S-012-12.pdf";
    // Placeholders are filled first and the path is added to the outcome. 300 already has three
    // characters and gets no zero; the ending 11 comes from the year, as this case has no third
    // part.
    QTest::newRow("filled then completed")
        << "[BASE]DevelopmentPlansReview/"
        << QVariantMap{{"BASE", "http://h/"}, {"CASE", "MP-300"}, {"CASE_YEAR", 2011}}
        << "http://h/DevelopmentPlansReview/2011/PlansSubmittalMapsByType/MasterPlan/MP-300-11.pdf";
    // A year too early for the plans gives an empty string instead of the bare base address, so no
    // link to a folder is built.
    QTest::newRow("2003: no link") << plans << plan("SP-5-10", 2003) << QString();
    // For 2004 and 2009 the folder is "PlanSubmittalMapsByType", but from 2010 on it is
    // "PlansSubmittalMapsByType". The one letter is easy to overlook, and the rows for 2009 and
    // 2010 hold both sides of the change.
    QTest::newRow("2004") << plans << plan("GH-5", 2004)
                          << plans + "2004/PlanSubmittalMapsByType/GroupHousing/GH-005-04.pdf";
    QTest::newRow("2009") << plans << plan("SU-5", 2009)
                          << plans + "2009/PlanSubmittalMapsByType/SpecialUse/SU-005-09.pdf";
    // The year may arrive as text, and its fraction is cut off, not rounded: "2010.9" is 2010,
    // where rounding would lead to the 2011 folder.
    QTest::newRow("year as text with a fraction")
        << plans << plan("SP-5", "2010.9")
        << plans + "2010/PlansSubmittalMapsByType/SitePlan/SP-005-10.pdf";
    // A plain placeholder keeps "Null" as text, but as a year it is no number, so there is no
    // link.
    QTest::newRow("year Null") << plans << plan("SP-5", "Null") << QString();
    QTest::newRow("no year") << plans << plan("SP-5", {}) << QString();
    QTest::newRow("no case") << plans << plan({}, 2005) << QString();
    QTest::newRow("case without -") << plans << plan("SP5", 2010) << QString();
    // The zeros depend on the length of the number and are not plain padding to three places. One
    // character gets two zeros, two get one, three get none, then four get one again and five get
    // two: "1234" becomes "01234". Padding to a fixed width would break this row and the next.
    QTest::newRow("four characters: one zero")
        << plans << plan("SP-1234-10", 2010)
        << plans + "2010/PlansSubmittalMapsByType/SitePlan/SP-01234-10.pdf";
    QTest::newRow("five characters: two zeros")
        << plans << plan("SP-12345", 2010)
        << plans + "2010/PlansSubmittalMapsByType/SitePlan/SP-0012345-10.pdf";
    // The hyphen is what makes a case usable, even with nothing after it: "SP-" gives 000, whereas
    // "SP5" above gives no link.
    QTest::newRow("empty number: three zeros")
        << plans << plan("SP-", 2010)
        << plans + "2010/PlansSubmittalMapsByType/SitePlan/SP-000-10.pdf";
    // The third part of the case is ignored: "S-5-99" with CASE_YEAR 2012 ends in 12, not 99.
    QTest::newRow("year of the file from CASE_YEAR")
        << plans << plan("S-5-99", 2012)
        << plans + "2012/PlansSubmittalMapsByType/Subdivision/S-005-12.pdf";
    // An unknown code doesn't suppress the link. The folder name is left empty, which is why two
    // slashes stand together in the expected address.
    QTest::newRow("unknown code: no folder")
        << plans << plan("ZZ-5-10", 2010) << plans + "2010/PlansSubmittalMapsByType//ZZ-005-10.pdf";
    QTest::newRow("codes match in their case")
        << plans << plan("sp-5", 2010) << plans + "2010/PlansSubmittalMapsByType//sp-005-10.pdf";
}

void TestServicesTemplates::getLabel()
{
    QFETCH(QString, tpl);
    QFETCH(QVariantMap, attributes);
    QFETCH(QString, expected);
    QCOMPARE(ServicesView::getLabel(tpl, attributes), expected);
}

void TestServicesTemplates::caseOperations()
{
    // Upper before lower before proper, in any letter case, with the point.
    const QList<std::pair<QString, QString>> fieldCases = {{"A.upper()", "upper"},
                                                           {"A.LoWeR()", "lower"},
                                                           {"A.Proper()", "proper"},
                                                           {"A.proper().lower()", "lower"},
                                                           {"A.lower().upper()", "upper"},
                                                           {"Aupper()", ""},
                                                           {"A", ""}};
    // Where the operation stands in the token makes no difference: "A.proper().lower()" yields
    // "lower" though proper comes first.
    for (const auto &[token, expected] : fieldCases)
        QCOMPARE(ServicesView::getFieldCase(token), expected);

    QCOMPARE(ServicesView::changeValueCase("MiXed", ""), "MiXed");
    QCOMPARE(ServicesView::changeValueCase("", "upper"), "");
    QCOMPARE(ServicesView::capitalize(""), "");
    QCOMPARE(ServicesView::capitalize("élan vital"), "Élan vital");
    // Leading, trailing and doubled blanks all stay in place, so the result is as long as the
    // input.
    QCOMPARE(ServicesView::capitalizeWords(" oak  grove "), " Oak  Grove ");
}

void TestServicesTemplates::readConfig()
{
    // Only service elements count, wherever they sit, in document order; a missing attribute
    // is empty and other attributes are not read.
    const QByteArray xml = R"(<root>
        <categories>
          <category name="A">
            <service layerId="3" title="T" labels="a;b" urls=";u" category="Cat" extra="x"/>
            <other layerId="9"/>
          </category>
        </categories>
        <service layerId="1"/>
      </root>)";
    const QList<Entry> entries = ServicesView::readConfig(xml);
    // The size is compared first because a failed QCOMPARE returns from the slot, which keeps the
    // at() calls below within the list.
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0), (Entry{"3", "T", "a;b", ";u", "Cat"}));
    QCOMPARE(entries.at(1), (Entry{"1", "", "", "", ""}));
}

void TestServicesTemplates::catalogueMatchesTheServicesMap()
{
    const QList<Entry> &catalogue = ServicesView::config();
    const MapCatalog::Service *services = MapCatalog::service("Services", "MapServer");
    // A failed QVERIFY leaves the slot here, before the loop goes through the pointer.
    QVERIFY(services);
    static const QRegularExpression placeholder(R"(\[([^\]]*)\])");
    // These two flags gather over all layers and are checked after the loop. They make sure that
    // the packaged catalogue really contains the two special kinds of entry whose handling the
    // made-up rows of this class test.
    bool devPlanLink = false, twoLabelsOneLink = false;
    for (const MapCatalog::Layer &layer : services->layers) {
        if (layer.fields.isEmpty())
            continue; // group layers hold no features
        // Placeholders are compared with the field aliases, not the field names, so a template
        // written with a field's name fails here wherever the two differ.
        QStringList aliases;
        for (const MapCatalog::Field &f : layer.fields)
            aliases << f.alias;
        int entries = 0;
        for (const Entry &e : catalogue) {
            // Layer ids are text in the catalogue and numbers in the map. They are compared as
            // text, so an entry with "07" would not count for layer 7.
            if (e.layerId != QString::number(layer.id))
                continue;
            ++entries;
            QVERIFY2(!e.category.isEmpty(), qPrintable(layer.name));
            // Every placeholder names a field the identify reply carries.
            for (const QString &tpl : {e.title, e.labels, e.urls}) {
                for (const auto &m : placeholder.globalMatch(tpl)) {
                    QString name = m.captured(1);
                    // Modifiers are cut in any letter case, but only one, at the end of the token.
                    // "A.proper().lower()" would leave "A.proper()", which then has to be an alias
                    // itself.
                    name.remove(QRegularExpression(R"(\.(upper|lower|proper)\(\)$)",
                                                   QRegularExpression::CaseInsensitiveOption));
                    QVERIFY2(aliases.contains(name), qPrintable(layer.name + ": " + name));
                }
            }
            devPlanLink = devPlanLink || e.urls.contains("DevelopmentPlansReview");
            // One semicolon in the labels means two labels; a filled urls text without a semicolon
            // means a single link, as in "Document;Status" with one address.
            twoLabelsOneLink = twoLabelsOneLink || (e.labels.count(';') == 1 && !e.urls.isEmpty() &&
                                                    !e.urls.contains(';'));
        }
        // A layer may have several entries but needs at least one, or its features would yield no
        // rows at all.
        QVERIFY2(entries > 0, qPrintable("no entry for " + layer.name));
    }
    QVERIFY(devPlanLink);
    QVERIFY(twoLabelsOneLink);
}

void TestServicesTemplates::buildRows_data()
{
    QTest::addColumn<QList<Entry>>("catalogue");
    QTest::addColumn<QList<IdentifyResult>>("results");
    QTest::addColumn<QStringList>("rows");

    const QList<Entry> schools{{"1", "[N]", "Phone [P]", "", "Schools"}};
    // The category is written once, as it doesn't change between the features. "Phone 1" appears
    // twice because the dropping of repeated labels starts afresh with each new title.
    QTest::newRow("two features of one layer")
        << schools
        << QList<IdentifyResult>{feature(1, {{"N", "Oak"}, {"P", "1"}}),
                                 feature(1, {{"N", "Elm"}, {"P", "1"}})}
        << QStringList{"C Schools", "T Oak", "P <p>Phone 1</p>", "T Elm", "P <p>Phone 1</p>"};
    // An unchanged title is not written again, so the second feature's text joins the first one's
    // under "Oak".
    QTest::newRow("two features under one title")
        << schools
        << QList<IdentifyResult>{feature(1, {{"N", "Oak"}, {"P", "1"}}),
                                 feature(1, {{"N", "Oak"}, {"P", "2"}})}
        << QStringList{"C Schools", "T Oak", "P <p>Phone 1</p>", "P <p>Phone 2</p>"};
    // Labels and links are split at the semicolons and paired by position. "Status" has no second
    // link to go with it and becomes a text row.
    QTest::newRow("two labels, one link")
        << QList<Entry>{{"7", "Plan", "Document;Status", "http://h/[F].pdf", "Planning"}}
        << QList<IdentifyResult>{feature(7, {{"F", "f"}})}
        << QStringList{"C Planning", "T Plan",
                       "A http://h/f.pdf | <a href='http://h/f.pdf' target='_blank'>Document</a>",
                       "P <p>Status</p>"};
    // An empty label yields no row and its link goes with it. The link must not slide on to
    // "Filled", whose own place in the urls is empty.
    QTest::newRow("empty label, then a filled one")
        << QList<Entry>{{"1", "T", "[MISSING];Filled", "http://h/a;", "Cat"}}
        << QList<IdentifyResult>{feature(1, {})} << QStringList{"C Cat", "T T", "P <p>Filled</p>"};
    QTest::newRow("a label repeated under its title")
        << QList<Entry>{{"1", "T", "Same;Same;Other", "", "Cat"}}
        << QList<IdentifyResult>{feature(1, {})}
        << QStringList{"C Cat", "T T", "P <p>Same</p>", "P <p>Other</p>"};
    // An empty title differs from the one before it, not from none at the start.
    QTest::newRow("empty title") << QList<Entry>{{"1", "[MISSING]", "L", "", "Cat"},
                                                 {"2", "A", "a", "", "Cat"},
                                                 {"1", "[MISSING]", "L", "", "Cat"}}
                                 << QList<IdentifyResult>{feature(1, {}), feature(2, {}),
                                                          feature(1, {})}
                                 << QStringList{"C Cat",      "P <p>L</p>", "T A",
                                                "P <p>a</p>", "T ",         "P <p>L</p>"};
    QTest::newRow("unmatched layer, no results")
        << schools << QList<IdentifyResult>{feature(9, {{"N", "Oak"}, {"P", "1"}})}
        << QStringList{};
    // The results set the outer order and the catalogue the inner one: layer 1 comes first
    // although the catalogue begins with layer 2. Category and title are compared with the row
    // group just before, not with all earlier ones, so "One" and its titles return after "Two".
    QTest::newRow("entries of one layer in order, categories by change")
        << QList<Entry>{{"2", "B", "b", "", "Two"},
                        {"1", "A", "a", "", "One"},
                        {"1", "A2", "a2", "", "One"}}
        << QList<IdentifyResult>{feature(1, {}), feature(2, {}), feature(1, {})}
        << QStringList{"C One",      "T A",  "P <p>a</p>", "T A2",  "P <p>a2</p>",
                       "C Two",      "T B",  "P <p>b</p>", "C One", "T A",
                       "P <p>a</p>", "T A2", "P <p>a2</p>"};
    // Server text enters the markup escaped; the address to open stays as it is.
    QTest::newRow("markup in attributes")
        << QList<Entry>{{"1", "[N]", "[N];[L]", ";[U]", "Cat"}}
        << QList<IdentifyResult>{feature(
               1, {{"N", "<img src=x>"}, {"L", "a & b"}, {"U", "http://h/x' onclick='y"}})}
        << QStringList{"C Cat", "T <img src=x>", "P <p>&lt;img src=x&gt;</p>",
                       "A http://h/x' onclick='y | <a href='http://h/x&#39; onclick=&#39;y' "
                       "target='_blank'>a &amp; b</a>"};
    // An address that starts with a slash is put behind the base address that buildRows() passes
    // in. The second feature's year, 1999, gives no plan link, so its "Document" label stays as
    // plain text instead of disappearing.
    QTest::newRow("a path is on the county web server")
        << QList<Entry>{{"7", "Plan [CASE_YEAR]", "Document", "/DevelopmentPlansReview/",
                         "Planning"}}
        << QList<IdentifyResult>{feature(7, {{"CASE", "SP-5-10"}, {"CASE_YEAR", "2010"}}),
                                 feature(7, {{"CASE", "SP-5-10"}, {"CASE_YEAR", "1999"}})}
        << QStringList{"C Planning", "T Plan 2010",
                       "A http://web:81/DevelopmentPlansReview/2010/PlansSubmittalMapsByType/"
                       "SitePlan/SP-005-10.pdf | <a href='http://web:81/DevelopmentPlansReview/"
                       "2010/PlansSubmittalMapsByType/SitePlan/SP-005-10.pdf' "
                       "target='_blank'>Document</a>",
                       "T Plan 1999", "P <p>Document</p>"};
}

void TestServicesTemplates::buildRows()
{
    QFETCH(QList<Entry>, catalogue);
    QFETCH(QList<IdentifyResult>, results);
    QFETCH(QStringList, rows);
    QCOMPARE(flatten(ServicesView::buildRows(results, catalogue, QUrl("http://web:81"))), rows);
}

// The guiless main creates a QCoreApplication, so these tests run without a display and nothing
// here may create a window or an item.
QTEST_GUILESS_MAIN(TestServicesTemplates)
#include "tst_servicestemplates.moc"
