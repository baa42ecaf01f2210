// The looks of the search, result and details screens and of their list rows: each loads in
// every device state without a warning, the rows measure themselves by their texts, and the
// details screen opens the tax page by the web-page rule.
#include "AppHarness.h"
#include "Callout.h"
#include "FakePlatform.h"
#include "Model.h"
#include "PropertyInfoView.h"
#include "ReaAccount.h"
#include "ResultsView.h"
#include "SearchView.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "WebView.h"

#include <QFontMetricsF>
#include <QQmlComponent>
#include <QtTest>

class TestSearchLooks : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(".*")); }
    void screensInEveryState_data();
    void screensInEveryState();
    void detailsRowMeasuresItsTexts();
    void resultRowMeasuresItsTexts();
    void serverTextIsPlain_data();
    void serverTextIsPlain();
    void taxPage();
    void coveredListComesBack_data();
    void coveredListComesBack();

private:
    std::unique_ptr<QQuickItem> row(AppHarness &h, const QString &name, const QVariantMap &props);
};

void TestSearchLooks::screensInEveryState_data()
{
    QTest::addColumn<QString>("state");
    for (const char *s :
         {"IOS_TABLET_LANDSCAPE", "IOS_TABLET_PORTRAIT", "IOS_PHONE_LANDSCAPE",
          "IOS_PHONE_PORTRAIT", "ANDROID_TABLET_LANDSCAPE", "ANDROID_TABLET_PORTRAIT",
          "ANDROID_PHONE_LANDSCAPE", "ANDROID_PHONE_PORTRAIT"})
        QTest::newRow(s) << QString(s);
}

void TestSearchLooks::screensInEveryState()
{
    QFETCH(QString, state);
    AppHarness h(AppHarness::device(state.contains("TABLET") ? "nexus-7" : "galaxy-s3"));
    h.start();
    Model::getInstance()->setAppState(state);
    ViewNavigator nav(h.app.get());
    nav.setContext(h.app->context());
    nav.setSize(QSizeF(200, 400)); // narrow: the details screen takes its options variant
    for (const char *name : {"SearchView", "ResultsView", "PropertyInfoView", "PhotoView",
                             "DeedView", "ServicesView", "BrisvelAddressView", "TarvAddressView"}) {
        View *view = nav.pushView(name);
        QVERIFY2(view && view->content(), name);
        QCOMPARE(view->deviceState(), state);
        if (view->className() == "ResultsView") {
            // The result list's back button is for phones only.
            auto *back = view->navigationContent()->findChild<QQuickItem *>("backButton");
            QVERIFY(back);
            QCOMPARE(back->isVisible(), state.contains("PHONE"));
        }
    }
    auto *info = qobject_cast<PropertyInfoView *>(nav.views().at(2));
    nav.popView();
    nav.popView();
    nav.popView();
    nav.popView();
    nav.popView();
    QCOMPARE(nav.activeView(), info);
    QCOMPARE(info->viewState(), state + "_OPTIONS");
    QCOMPARE(info->optionsArray().size(), state.contains("PHONE") ? 6 : 5);
    info->optionsCallout()->open();
    info->optionsCallout()->close();
}

std::unique_ptr<QQuickItem> TestSearchLooks::row(AppHarness &h, const QString &name,
                                                 const QVariantMap &props)
{
    QQmlComponent component(&h.engine, QUrl("qrc:/qt/qml/Talvo/" + name + ".qml"));
    std::unique_ptr<QQuickItem> item(
        qobject_cast<QQuickItem *>(component.createWithInitialProperties(props)));
    if (!item)
        qWarning("%s", qPrintable(component.errorString()));
    else
        item->setParentItem(h.window.contentItem());
    return item;
}

void TestSearchLooks::detailsRowMeasuresItsTexts()
{
    AppHarness h(AppHarness::device("nexus-7"));
    auto r = row(h, "PropertyInfoLabelRenderer",
                 {{"label", "Property Description"}, {"value", "LOT 12"}, {"width", 200}});
    QVERIFY(r);
    auto *label = r->findChildren<QQuickItem *>().at(0);
    auto *value = r->findChildren<QQuickItem *>().at(1);
    const qreal gap = r->property("verticalGap").toReal();
    const qreal top = r->property("topPadding").toReal();
    QCOMPARE(gap, 10);
    QCOMPARE(value->y(), label->y() + label->height() + gap);
    const qreal oneLine = r->implicitHeight();

    // A long value wraps and the row grows; a long label stays on one line, cut short.
    r->setProperty("value", QString("WORD ").repeated(40));
    QVERIFY(r->implicitHeight() > oneLine + 2 * value->property("font").value<QFont>().pixelSize());
    const qreal labelHeight = label->height();
    r->setProperty("label", QString("VERY LONG LABEL ").repeated(10));
    QCOMPARE(label->height(), labelHeight);
    QVERIFY(label->property("truncated").toBool());
    // The label gets its whole text back when the row is given a short one.
    r->setProperty("label", "PIN");
    QVERIFY(!label->property("truncated").toBool());

    // A value with no blank (a long legal description) wraps anywhere inside the row.
    r->setProperty("value", QString("LOT12BLK4PB1998PG233").repeated(8));
    QVERIFY(value->property("lineCount").toInt() > 1);
    QCOMPARE_LE(value->property("contentWidth").toReal(), value->width());

    // An empty label: the value stands one gap below the top inset.
    r->setProperty("label", "");
    QCOMPARE(value->y(), top + gap);
}

void TestSearchLooks::resultRowMeasuresItsTexts()
{
    AppHarness h(AppHarness::device("iphone-8"));
    auto r = row(h, "ResultsLabelRenderer",
                 {{"owner", "O'NEIL, MARY"},
                  {"address", "1204 OAK GROVE RD"},
                  {"pinText", "1703 48 2291 000"},
                  {"width", 220}});
    QVERIFY(r);
    const auto texts = r->findChildren<QQuickItem *>();
    auto *owner = texts.at(0);
    auto *address = texts.at(1);
    auto *pin = texts.at(2);
    const qreal gap = r->property("verticalGap").toReal();
    const qreal top = r->property("topPadding").toReal();
    const qreal bottom = r->property("bottomPadding").toReal();
    QVERIFY(owner->property("font").value<QFont>().bold());
    QVERIFY(!address->property("font").value<QFont>().bold());
    QCOMPARE(pin->y(), address->y() + address->height() + gap);
    QCOMPARE(r->implicitHeight(),
             top + owner->height() + gap + address->height() + gap + pin->height() + bottom);

    // A long owner wraps instead of being cut; the row follows.
    const qreal before = r->implicitHeight();
    r->setProperty("owner", QString("SMITHERSON-WALLINGFORD, ").repeated(6));
    QVERIFY(r->implicitHeight() > before + owner->property("font").value<QFont>().pixelSize());

    // An empty owner takes no height.
    r->setProperty("owner", "");
    QCOMPARE(owner->height(), 0);
    QCOMPARE(address->y(), top + gap);
}

void TestSearchLooks::serverTextIsPlain_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("property");
    QTest::newRow("owner") << "ResultsLabelRenderer"
                           << "owner";
    QTest::newRow("address") << "ResultsLabelRenderer"
                             << "address";
    QTest::newRow("pin") << "ResultsLabelRenderer"
                         << "pinText";
    QTest::newRow("detail label") << "PropertyInfoLabelRenderer"
                                  << "label";
    QTest::newRow("detail value") << "PropertyInfoLabelRenderer"
                                  << "value";
}

// Markup in a server's text is shown as typed: a <br> breaks no line, an entity stays as is.
void TestSearchLooks::serverTextIsPlain()
{
    QFETCH(QString, renderer);
    QFETCH(QString, property);
    AppHarness h(AppHarness::device("nexus-7"));
    const QString text = "SMITH<br><u>JR</u> &lt;";
    auto r = row(h, renderer, {{property, text}, {"width", 600}});
    QVERIFY(r);
    QQuickItem *shown = nullptr;
    for (auto *child : r->findChildren<QQuickItem *>()) {
        if (child->inherits("QQuickText") && child->property("text").toString() == text)
            shown = child;
    }
    QVERIFY(shown);
    QCOMPARE(shown->property("lineCount").toInt(), 1);
    QFontMetricsF metrics(shown->property("font").value<QFont>());
    QCOMPARE_GE(shown->implicitWidth(), metrics.horizontalAdvance(text) - 1);
}

void TestSearchLooks::taxPage()
{
    const QUrl county("http://county.example:8417");
    Settings settings = Settings::defaults();
    settings.countyWeb = county;
    const QString url = county.toString() + "/realestate/Account.asp?id=0012%20345";

    // Phone: a PdfView on the details screen's navigator, back "Info".
    {
        AppHarness h(AppHarness::device("galaxy-s3"), settings);
        h.start();
        Model::getInstance()->setReid("0012 345");
        auto *info = h.app->vn()->pushView<PropertyInfoView>();
        info->taxButton_clickHandler();
        View *pdf = h.app->vn()->activeView();
        QCOMPARE(pdf->className(), "PdfView");
        QCOMPARE(pdf->handOver(),
                 (QVariantMap{
                     {"url", url}, {"title", "Tax Info"}, {"back", "Info"}, {"navigate", true}}));
    }
    // Tablet: a WebView on the right pane; once there, the next page loads into it.
    {
        AppHarness h(AppHarness::device("nexus-7"), settings);
        h.start();
        Model::getInstance()->setReid("0012 345");
        auto *info = h.app->leftNav()->pushView<PropertyInfoView>();
        info->taxButton_clickHandler();
        ViewNavigator *right = h.app->rightNav();
        QCOMPARE(right->length(), 2);
        auto *web = qobject_cast<WebView *>(right->activeView());
        QVERIFY(web);
        QCOMPARE(web->handOver(),
                 (QVariantMap{{"url", url}, {"title", "Tax Info"}, {"navigate", true}}));
        auto *native = qobject_cast<FakeNativeWebView *>(web->stageWebView());
        QVERIFY(native);
        web->setTitle("Street View");
        Model::getInstance()->setReid("99");
        info->taxButton_clickHandler();
        QCOMPARE(right->length(), 2);
        QCOMPARE(native->loaded,
                 (QStringList{url, county.toString() + "/realestate/Account.asp?id=99"}));
        QCOMPARE(web->title(), "Street View");
    }
}

namespace {

// The rows a list draws: each row's texts and its top relative to the list's top edge.
QList<QPair<QStringList, qreal>> drawnRows(QQuickItem *list)
{
    QList<QPair<QStringList, qreal>> rows;
    const qreal top = list->property("contentY").toReal();
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *row : content->childItems()) {
        if (!row->isVisible() || row->y() + row->height() <= top ||
            row->y() >= top + list->height())
            continue;
        QStringList texts;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (item->inherits("QQuickText"))
                texts << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(row);
        if (!texts.isEmpty()) // not the list's own (empty) highlight item
            rows.append({texts, row->y() - top});
    }
    std::sort(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.second < b.second; });
    return rows;
}

int delegateCount(QQuickItem *list)
{
    return int(list->property("contentItem").value<QQuickItem *>()->childItems().size());
}

// Rows of different heights: every seventh text is long enough to wrap.
QString text(const char *stem, int i)
{
    return QString("%1 %2").arg(stem).arg(i) + (i % 7 ? QString() : QString(" WORD").repeated(30));
}

} // namespace

void TestSearchLooks::coveredListComesBack_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("where"); // "middle", "end", or "replaced" while covered
    for (const char *screen : {"ResultsView", "PropertyInfoView"}) {
        for (const char *where : {"middle", "end", "replaced"})
            QTest::addRow("%s %s", screen, where) << QString(screen) << QString(where);
    }
}

// A covered result list or details screen lets go of its rows' items and, back on top, shows
// the same rows at the same place with the same current row; rows replaced meanwhile show
// from their start.
void TestSearchLooks::coveredListComesBack()
{
    QFETCH(QString, screen);
    QFETCH(QString, where);
    AppHarness h(AppHarness::device("iphone-8"));
    h.start();
    Model *model = Model::getInstance();
    auto fill = [model](const char *stem) {
        QVariantList accounts, details;
        for (int i = 0; i < 80; ++i) {
            auto a = std::make_shared<ReaAccount>();
            a->setReid(QString::number(1000 + i));
            a->setOwner(text(stem, i));
            a->setAddress(QString("%1 MAIN ST").arg(i));
            accounts << QVariant::fromValue(a);
            details << QVariantMap{{"field", QString("FIELD %1").arg(i)}, {"value", text(stem, i)}};
        }
        model->setResultAttributes(new ObservableList(accounts, model));
        model->setSelectedAttributes(new ObservableList(details, model));
    };
    fill("FIRST");
    ViewNavigator nav(h.app.get());
    nav.setContext(h.app->context());
    nav.setSize(QSizeF(375, 600));
    View *view = nav.pushView(screen);
    QVERIFY(view && view->content());
    auto *list = view->content()->findChild<QQuickItem *>("list");
    QVERIFY(list);
    QTRY_VERIFY(delegateCount(list) > 0);

    if (where == "end")
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
    else
        list->setProperty("contentY", list->property("contentY").toReal() + 1500.5);
    list->setProperty("currentIndex", 23);
    QMetaObject::invokeMethod(list, "forceLayout");
    const auto before = drawnRows(list);
    QVERIFY(!before.isEmpty());
    QVERIFY(!before.first().first.contains("FIRST 0")); // scrolled away from the start

    auto *info = qobject_cast<PropertyInfoView *>(view);
    const int barWidth = info ? info->actionBarWidth() : 0;
    const bool options = info && info->optionsShown();
    auto button = [view] { return view->actionContent()->findChild<QQuickItem *>("photoButton"); };

    nav.pushView("PhotoView");
    QTRY_COMPARE(delegateCount(list), 0);
    if (info) // the action buttons go too, and come back as they were
        QTRY_VERIFY(!button());
    if (where == "replaced")
        fill("SECOND");
    nav.popView();
    QCOMPARE(nav.activeView(), view);
    if (info) {
        QVERIFY(button());
        QCOMPARE(info->actionBarWidth(), barWidth);
        QCOMPARE(info->optionsShown(), options);
        QVERIFY(barWidth > 0);
    }
    QMetaObject::invokeMethod(list, "forceLayout");
    if (where == "replaced") {
        QTRY_VERIFY(!drawnRows(list).isEmpty());
        const auto after = drawnRows(list);
        QVERIFY2(after.first().first.join(' ').contains("SECOND 0"),
                 qPrintable(after.first().first.join(' ')));
        QCOMPARE(after.first().second, 0);
    } else {
        QTRY_COMPARE(drawnRows(list), before);
        QCOMPARE(list->property("currentIndex").toInt(), 23);
    }
}

QTEST_MAIN(TestSearchLooks)
#include "tst_searchlooks.moc"
