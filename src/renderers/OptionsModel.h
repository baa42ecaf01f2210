#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>

// One entry of a map option list: its label is also its command.
struct OptionItem
{
    QString label;
    QUrl icon;
    bool on = false;
};

// The items of one option list, shown row by row by OptionsIconRenderer. The three map-click
// tools are exclusive within one list: choosing one turns the other two off.
class OptionsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        LabelRole = Qt::UserRole + 1,
        IconRole,
        OnRole
    };

    static const QString selectProperty;
    static const QString identify;
    static const QString streetview;
    static const QString toggleGps;
    static const QString layers;
    static const QString changeMap;

    explicit OptionsModel(QList<OptionItem> items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<OptionItem> &items() const { return m_items; }
    const OptionItem &at(int row) const { return m_items.at(row); }
    int rowOf(const QString &label) const;
    void setOn(int row, bool on);
    void setIcon(int row, const QUrl &icon);

    static bool isMapClickTool(const QString &label);

    // The tool rule for a chosen map-click tool item: an item that is on goes off, otherwise it
    // goes on and the other tools of this list go off. Returns the tool now armed, or an empty
    // label when none is.
    QString chooseTool(int row);

private:
    QList<OptionItem> m_items;
};
