// Model: one instance, the initial values, and who is told of which change.
#include "Model.h"

#include <QSignalSpy>
#include <QtTest>

// The tests share the single Model, so what one of them changes or leaves listening must be gone
// before the next begins; init() sees to that. Changes are watched in two ways: observers added
// for kPropertyChange, which get a ChangeNotice, and signal spies on a property's own notify
// signal.
class tst_Model : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and before each row of a data-driven one. The
    // tests for initial values and for "no observer yet" hold only because of this reset.
    void init() { Model::resetInstanceForTesting(); }
    void oneInstanceWithInitialValues();
    void fieldsInDeclarationOrder();
    void changeTellsNameOldAndNew();
    void sameValueTellsNobody_data();
    void sameValueTellsNobody();
    void emptyTextIsTheInitialValue_data();
    void emptyTextIsTheInitialValue();
    void objectsByIdentity();
    void replacedListsAreReleased();
    void listsAreObservableThemselves();
    void observersComeAndGo();
};

void tst_Model::oneInstanceWithInitialValues()
{
    Model *m = Model::getInstance();
    QCOMPARE(Model::getInstance(), m);
    // QString treats null and empty text as equal, so this comparison accepts both. That a null is
    // not kept is checked with isNull() in emptyTextIsTheInitialValue().
    QCOMPARE(m->tablet(), QString(""));
    QCOMPARE(m->os(), QString(""));
    QCOMPARE(m->orientation(), QString(""));
    // "No value yet" is a state of its own here, not 0. The variant getter reports it as an
    // invalid QVariant.
    QVERIFY(!m->runtimeDPI().has_value());
    QVERIFY(!m->runtimeDPIVariant().isValid());
    QVERIFY(m->appState().isNull());
    QVERIFY(!m->map() && !m->leftNav() && !m->rightNav() && !m->mapView() && !m->searchView());
    QVERIFY(!m->selectedAttributes() && !m->deeds() && !m->photos() && !m->services());
    QVERIFY(!m->idResults() && !m->selectedGraphic() && !m->selectedAerial());
    QVERIFY(!m->propGl() && !m->gpsGl() && !m->gpsGraphic() && !m->gpsBuffGraphic());
    QCOMPARE(m->reid(), QString(""));
    QCOMPARE(m->pin(), QString(""));
    QVERIFY(!m->layersJson().has_value());
    QCOMPARE(m->busyVisible(), false);
    QCOMPARE(m->layersLoaded(), false);
    QCOMPARE(m->baseMapOn(), true);
    QCOMPARE(m->gpsOn(), false);
    QCOMPARE(m->lastSearchClick(), false);
    // Unlike the pointers above, these two lists exist from the start, so a caller can append to
    // them or listen to them without setting one first.
    QVERIFY(m->resultAttributes() && m->resultAttributes()->isEmpty());
    QVERIFY(m->mapLayers() && m->mapLayers()->isEmpty());
    QCOMPARE(m->mapExtent(), Extent(1994600, 637200, 2228500, 854500, SpatialReference(2264)));
}

// moc numbers properties in the order of their Q_PROPERTY declarations. Adding, renaming or moving
// one in Model therefore fails here until the expected list is changed with it.
void tst_Model::fieldsInDeclarationOrder()
{
    const QStringList expected = {"tablet",
                                  "os",
                                  "orientation",
                                  "runtimeDPI",
                                  "map",
                                  "appState",
                                  "selectedAttributes",
                                  "leftNav",
                                  "rightNav",
                                  "reid",
                                  "busyVisible",
                                  "pin",
                                  "mapView",
                                  "searchView",
                                  "selectedGraphic",
                                  "deeds",
                                  "photos",
                                  "services",
                                  "layersJson",
                                  "layersLoaded",
                                  "baseMapOn",
                                  "selectedAerial",
                                  "idResults",
                                  "propGl",
                                  "gpsGl",
                                  "gpsGraphic",
                                  "gpsBuffGraphic",
                                  "gpsOn",
                                  "lastSearchClick",
                                  "resultAttributes",
                                  "mapLayers",
                                  "mapExtent"};
    const QMetaObject &mo = Model::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out the inherited properties, such as QObject's
    // objectName.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i)
        names << mo.property(i).name();
    QCOMPARE(names, expected);
}

void tst_Model::changeTellsNameOldAndNew()
{
    Model *m = Model::getInstance();
    QList<ChangeNotice> seen;
    // Filled from the getter inside the observer. If the model told first and stored afterwards,
    // this would still be the old "".
    QString pinWhenTold;
    m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &n) {
        seen << n;
        pinWhenTold = m->pin(); // stored before anybody is told
    });
    // One assignment has to reach both audiences once: the observer and the property's notify
    // signal.
    QSignalSpy spy(m, &Model::pinChanged);
    m->setPin("0767-12-3456");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].field, QStringLiteral("pin"));
    QCOMPARE(seen[0].oldValue.toString(), QString(""));
    QCOMPARE(seen[0].newValue.toString(), QStringLiteral("0767-12-3456"));
    QCOMPARE(pinWhenTold, QStringLiteral("0767-12-3456"));

    // The observer is not tied to pin, so it hears of this field too. The notice is the second in
    // the list, hence last().
    m->setRuntimeDPI(240);
    QCOMPARE(seen.last().field, QStringLiteral("runtimeDPI"));
    QVERIFY(!seen.last().oldValue.isValid()); // it had no value
    QCOMPARE(seen.last().newValue.toInt(), 240);
}

// The rows take one field of each kind of value: a bool, a text, an optional number and a JSON
// object. A new row needs its own branch in assign(), since the final else sends any other name to
// setLayersJson().
void tst_Model::sameValueTellsNobody_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("busyVisible") << "busyVisible";
    QTest::newRow("pin") << "pin";
    QTest::newRow("runtimeDPI") << "runtimeDPI";
    QTest::newRow("layersJson") << "layersJson";
}

void tst_Model::sameValueTellsNobody()
{
    QFETCH(QString, field);
    Model *m = Model::getInstance();
    // Both calls must assign equal values. For layersJson each call builds a new object, so "same"
    // there means equal content.
    auto assign = [&] {
        if (field == "busyVisible")
            m->setBusyVisible(true);
        else if (field == "pin")
            m->setPin("1");
        else if (field == "runtimeDPI")
            m->setRuntimeDPI(160);
        else
            m->setLayersJson(QJsonObject{{"BaseMap", 1}});
    };
    // This first assignment is a real change from the initial value, so it comes before anybody
    // listens. Only the repeated one below is counted.
    assign();
    int told = 0;
    m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &) { ++told; });
    // The notify signal is looked up by name so that one test body serves each row. The row's text
    // must be spelled exactly like the property, as indexOfProperty() gives -1 for an unknown
    // name.
    QSignalSpy spy(m, m->metaObject()
                          ->property(m->metaObject()->indexOfProperty(field.toLatin1()))
                          .notifySignal());
    assign();
    QCOMPARE(told, 0);
    QCOMPARE(spy.count(), 0);
}

void tst_Model::emptyTextIsTheInitialValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("nullText");
    // Five fields with two kinds of text make ten rows, with names such as "pin empty" and "pin
    // null".
    for (const char *field : {"tablet", "os", "orientation", "reid", "pin"}) {
        QTest::addRow("%s empty", field) << field << false;
        QTest::addRow("%s null", field) << field << true;
    }
}

void tst_Model::emptyTextIsTheInitialValue()
{
    QFETCH(QString, field);
    QFETCH(bool, nullText);
    Model *m = Model::getInstance();
    int told = 0;
    m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &) { ++told; });
    // Going through the meta-object lets one body write and read whichever field the row names.
    const QMetaProperty property =
        m->metaObject()->property(m->metaObject()->indexOfProperty(field.toLatin1()));
    QSignalSpy spy(m, property.notifySignal());
    // An app on neither system writes "" into os; a record without a REID gives a null text.
    QVERIFY(property.write(m, nullText ? QString() : QString("")));
    // Neither text may count as a change, although a null QString and "" differ in isNull().
    QCOMPARE(told, 0);
    QCOMPARE(spy.count(), 0);
    // In the null row this shows that the null just written did not replace the stored text:
    // reading gives a text that is empty but not null.
    QVERIFY(!property.read(m).toString().isNull());
    // appState, by contrast, holds no value until written.
    m->setAppState("");
    QCOMPARE(told, 1);
}

void tst_Model::objectsByIdentity()
{
    Model *m = Model::getInstance();
    Graphic a, b;
    int told = 0;
    m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &) { ++told; });
    m->setSelectedGraphic(&a);
    m->setSelectedGraphic(&a);
    // The second call passes the same pointer, so it is no change and the count stays at 1.
    QCOMPARE(told, 1);
    m->setSelectedGraphic(&b);
    QCOMPARE(told, 2);
    // Two lists with the same items are still two lists.
    auto *one = new ObservableList(QVariantList{1, 2});
    auto *two = new ObservableList(QVariantList{1, 2});
    m->setServices(one);
    m->setServices(two);
    // Two notices came from the graphics and one from each list. Comparing lists by content would
    // have stopped at 3.
    QCOMPARE(told, 4);
    QCOMPARE(one->parent(), m); // the model keeps the lists it was given
}

void tst_Model::replacedListsAreReleased()
{
    Model *m = Model::getInstance();
    // QPointer turns null when its object is destroyed, which lets the test see the release
    // without touching a dead list.
    QPointer<ObservableList> initial = m->resultAttributes();
    QPointer<ObservableList> first = new ObservableList;
    m->setResultAttributes(first);
    // A list handed over without a parent becomes the model's child, and with that the model's to
    // release.
    QCOMPARE(first->parent(), m);
    QObject owner;
    QPointer<ObservableList> foreign = new ObservableList(&owner);
    // This replaces first, which itself replaced initial, so two lists are now waiting for
    // deletion.
    m->setResultAttributes(foreign);
    // Still there for whoever is told of the change in this turn of the event loop.
    QVERIFY(first && initial);
    // No event loop runs inside the test, so the posted deletions are delivered by hand. Until
    // this call both lists are still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(initial.isNull());
    QVERIFY(first.isNull());
    // A list that somebody else owns stays theirs.
    m->setResultAttributes(new ObservableList);
    // The foreign list has just been replaced, so a deletion wrongly posted for it would be
    // carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(foreign);
    QCOMPARE(foreign->parent(), &owner);
}

// Appending changes what a list holds, not which list the field holds. So the list's own signals
// fire and the model's observers hear nothing until the list is replaced.
void tst_Model::listsAreObservableThemselves()
{
    Model *m = Model::getInstance();
    ObservableList *layers = m->mapLayers();
    int fieldTold = 0;
    m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &) { ++fieldTold; });
    QSignalSpy appended(layers, &ObservableList::appended);
    QSignalSpy rows(layers, &QAbstractItemModel::rowsInserted);
    QObject layer;
    layers->appendValue(static_cast<QObject *>(&layer));
    QCOMPARE(appended.count(), 1);
    // The first argument of appended is the index of the new item, 0 in a list that was empty.
    QCOMPARE(appended.at(0).at(0).toInt(), 0);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(fieldTold, 0);
    QCOMPARE(m->mapLayers(), layers);
    QCOMPARE(layers->valueAt<QObject *>(0), &layer);
    // The same item has to come out through the item-model role, the way a view reads it, as
    // through valueAt().
    QCOMPARE(layers->data(layers->index(0), ObservableList::ModelDataRole).value<QObject *>(),
             &layer);
    // Replacing the list tells the field's observers.
    m->setResultAttributes(new ObservableList);
    QCOMPARE(fieldTold, 1);
}

void tst_Model::observersComeAndGo()
{
    Model *m = Model::getInstance();
    QVERIFY(!m->hasObserver(Model::kPropertyChange));
    int told = 0;
    const int id = m->addObserver(Model::kPropertyChange, [&](const ChangeNotice &) { ++told; });
    QVERIFY(m->hasObserver(Model::kPropertyChange));
    QVERIFY(!m->hasObserver("other"));
    // An observer that leaves while being told does not upset the others.
    int id2 = 0;
    // id2 is captured by reference because addObserver() returns the id only after the lambda has
    // been made. A copy would keep 0 and remove the wrong observer or none.
    id2 = m->addObserver(Model::kPropertyChange,
                         [&](const ChangeNotice &) { m->removeObserver(id2); });
    // Both observers are registered when this change is told, and the second removes itself
    // meanwhile. The count of 1 shows that the first was still reached.
    m->setGpsOn(true);
    QCOMPARE(told, 1);
    // dispatch() hands a notice straight to the observers. gpsOn is already true, so the setter
    // would have told nobody, yet the count goes to 2.
    m->dispatch({Model::kPropertyChange, "gpsOn", false, true});
    QCOMPARE(told, 2);
    m->removeObserver(id);
    // The second observer left by itself and the first was removed just now, so none remains and
    // the real change below goes unheard.
    QVERIFY(!m->hasObserver(Model::kPropertyChange));
    m->setGpsOn(false);
    QCOMPARE(told, 2);
}

QTEST_MAIN(tst_Model)
#include "tst_model.moc"
