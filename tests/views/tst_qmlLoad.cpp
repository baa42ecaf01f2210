// Every QML file of the app's module loads in every device state without a warning: each
// screen pushed on a navigator, the message box shown, every other file created as it is.
#include "AppHarness.h"
#include "IdentifyContent.h"
#include "MobileAlert.h"
#include "Model.h"
#include "View.h"
#include "ViewRegistry.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QtTest>

namespace {
const QStringList kStates = {"IOS_TABLET_LANDSCAPE",     "IOS_TABLET_PORTRAIT",
                             "IOS_PHONE_LANDSCAPE",      "IOS_PHONE_PORTRAIT",
                             "ANDROID_TABLET_LANDSCAPE", "ANDROID_TABLET_PORTRAIT",
                             "ANDROID_PHONE_LANDSCAPE",  "ANDROID_PHONE_PORTRAIT"};

// Files that need more than `view` to be created: loaded by what uses them, here below.
const QStringList kLoadedByTheirUser = {"TalvoMobile", "MobileAlert", "WebViewHistoryButtons"};

// A sample for each required property of a list row, by its declared type.
QVariant sampleOf(const QString &type)
{
    if (type == "int" || type == "real" || type == "double")
        return 0;
    if (type == "string")
        return QStringLiteral("Sample text that is long enough to wrap over a line or two");
    if (type == "bool")
        return true;
    if (type == "url")
        return QStringLiteral("qrc:/assets/160/search.png");
    if (type == "var" || type == "variant")
        return QVariantMap();
    if (type == "IdentifyContent") {
        // Without results: no rows, no requests. Kept to the end of the run like the engine.
        static auto *panel = new IdentifyContent;
        return QVariant::fromValue(panel);
    }
    return {};
}

QStringList moduleFiles()
{
    QStringList names;
    QDirIterator it(QStringLiteral(":/qt/qml/Talvo"), {"*.qml"});
    while (it.hasNext())
        names << QFileInfo(it.next()).completeBaseName();
    names.sort();
    return names;
}
} // namespace

class tst_QmlLoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void everyFileInEveryState_data();
    void everyFileInEveryState();
};

void tst_QmlLoad::everyFileInEveryState_data()
{
    QTest::addColumn<QString>("state");
    for (const QString &s : kStates)
        QTest::newRow(qPrintable(s)) << s;
}

void tst_QmlLoad::everyFileInEveryState()
{
    QFETCH(QString, state);
    AppHarness h(AppHarness::device(state.contains("TABLET") ? "nexus-7" : "galaxy-s3"));
    h.start(); // TalvoMobile.qml, the first screens and the search drop-down
    Model::getInstance()->setAppState(state);
    const QStringList files = moduleFiles();
    QVERIFY(files.contains("SearchViewLook"));
    ViewNavigator nav(h.app.get());
    nav.setContext(h.app->context());
    nav.setSize(h.app->size());
    for (const QString &name : files) {
        if (name.endsWith("Look") && ViewRegistry::contains(name.chopped(4))) {
            View *view = nav.pushView(name.chopped(4));
            QVERIFY2(view && view->content(), qPrintable(name));
            QCOMPARE(view->deviceState(), state);
            continue;
        }
        if (kLoadedByTheirUser.contains(name))
            continue;
        QFile source(":/qt/qml/Talvo/" + name + ".qml");
        QVERIFY(source.open(QIODevice::ReadOnly));
        // List rows and the like: each required property gets a sample of its type.
        QVariantMap initial;
        static const QRegularExpression required(
            QStringLiteral("required property ([\\w.]+) (\\w+)"));
        for (const auto &m : required.globalMatch(QString::fromUtf8(source.readAll()))) {
            const QVariant sample = sampleOf(m.captured(1));
            QVERIFY2(sample.isValid(), qPrintable(name + ": no sample for a required " +
                                                  m.captured(1) + "; give one in this test"));
            initial.insert(m.captured(2), sample);
        }
        QQmlComponent component(&h.engine, QUrl("qrc:/qt/qml/Talvo/" + name + ".qml"));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(initial));
        QVERIFY2(object, qPrintable(name + ": " + component.errorString()));
        if (auto *item = qobject_cast<QQuickItem *>(object.get())) {
            item->setParentItem(&nav); // laid out at a real width
            item->setWidth(nav.width());
        }
    }
    auto *alert = new MobileAlert(nav.activeView());
    alert->setMessage("You are located outside of Tarv County.");
    alert->show(nav.activeView(), true, "Outside County");
    QVERIFY(alert->box());
    alert->close();
}

QTEST_MAIN(tst_QmlLoad)
#include "tst_qmlLoad.moc"
