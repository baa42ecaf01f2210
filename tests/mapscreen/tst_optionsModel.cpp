/*
 * Exercises the option list model alone, without the app or a screen. A list built here has its
 * items chosen by row, and the tests compare the tool that chooseTool() returns, the on flags left
 * in the items, and the change signals a view would get.
 */
#include "OptionsModel.h"

#include <QSignalSpy>
#include <QTest>

// The exclusive map-click tools: each row chooses items in turn and names the tool armed at
// the end and the items left on.
class tst_OptionsModel : public QObject
{
    Q_OBJECT

private slots:
    void chooseTool_data();
    void chooseTool();
    void rolesFollowChanges();
};

static OptionsModel *phoneList(QObject *parent)
{
    // The tests rely on this order: rows 0 and 1 are two exclusive tools. All items start off, and
    // the parent owns the model.
    QList<OptionItem> items;
    for (const QString &label :
         {OptionsModel::selectProperty, OptionsModel::identify, OptionsModel::streetview,
          OptionsModel::toggleGps, OptionsModel::layers, OptionsModel::changeMap})
        items.append({label, QUrl(), false});
    return new OptionsModel(items, parent);
}

void tst_OptionsModel::chooseTool_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("armed");
    QTest::addColumn<QStringList>("on");

    QTest::newRow("one tool") << QStringList{"Select Property"} << "Select Property"
                              << QStringList{"Select Property"};
    QTest::newRow("chosen again goes off")
        << QStringList{"Identify", "Identify"} << QString() << QStringList{};
    QTest::newRow("another tool replaces it")
        << QStringList{"Select Property", "Identify"} << "Identify" << QStringList{"Identify"};
    // Streetview comes first, so there is an armed tool for the three commands to leave alone.
    QTest::newRow("other commands leave tools alone")
        << QStringList{"Streetview", "Toggle GPS", "Layers", "Change Map"} << "Streetview"
        << QStringList{"Streetview"};
}

void tst_OptionsModel::chooseTool()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, armed);
    QFETCH(QStringList, on);

    OptionsModel *model = phoneList(this);
    QString last;
    for (const QString &label : chosen) {
        const int row = model->rowOf(label);
        QVERIFY(row >= 0);
        // Only a tool's answer is kept in last. A command returns an empty string, which would
        // otherwise hide the tool still armed.
        if (OptionsModel::isMapClickTool(label))
            last = model->chooseTool(row);
        else
            QCOMPARE(model->chooseTool(row), QString());
    }
    QCOMPARE(last, armed);
    // Collected in row order, so the expected lists must be in that order too.
    QStringList gotOn;
    for (const OptionItem &item : model->items()) {
        if (item.on)
            gotOn << item.label;
    }
    QCOMPARE(gotOn, on);
}

void tst_OptionsModel::rolesFollowChanges()
{
    OptionsModel *model = phoneList(this);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->chooseTool(0);
    model->chooseTool(1);
    // Row 0 on, then row 0 off and row 1 on.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(model->data(model->index(0), OptionsModel::OnRole).toBool(), false);
    QCOMPARE(model->data(model->index(1), OptionsModel::OnRole).toBool(), true);
    QCOMPARE(model->data(model->index(1), OptionsModel::LabelRole).toString(),
             OptionsModel::identify);
}

// Items and signals need no window, so a plain core application is enough.
QTEST_GUILESS_MAIN(tst_OptionsModel)
#include "tst_optionsModel.moc"
