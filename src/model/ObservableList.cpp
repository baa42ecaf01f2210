/*
 * Holds a growing list of QVariants and announces each append twice: to Qt views as inserted rows,
 * and to other listeners through its own signals.
 */
#include "ObservableList.h"

ObservableList::ObservableList(QObject *parent) : QAbstractListModel(parent) {}

ObservableList::ObservableList(const QVariantList &items, QObject *parent)
    : QAbstractListModel(parent), m_items(items)
{}

void ObservableList::append(const QVariant &item)
{
    append(QVariantList{item});
}

void ObservableList::append(const QVariantList &items)
{
    if (items.isEmpty())
        return;
    const int first = count();
    // The last row is inclusive: two items added to three rows announce 3 to 4. An empty batch
    // would put last before first, hence the early return.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
    emit countChanged();
    emit appended(first, int(items.size()));
}

int ObservableList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ObservableList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == ModelDataRole || role == Qt::DisplayRole)
        return m_items.at(index.row());
    return {};
}

QHash<int, QByteArray> ObservableList::roleNames() const
{
    return {{ModelDataRole, "modelData"}, {Qt::DisplayRole, "display"}};
}
