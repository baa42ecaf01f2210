/*
 * Presents a list of shared deeds to QML as a flat list model. setDeeds() swaps the whole list
 * inside a model reset, and data() goes through deed(), whose null result covers bad rows. Missing
 * fields turn into empty strings, so delegates get text for each known role.
 */
#include "DeedListModel.h"

#include "Deed.h"

DeedListModel::DeedListModel(QObject *parent) : QAbstractListModel(parent) {}

void DeedListModel::setDeeds(const QList<std::shared_ptr<Deed>> &deeds)
{
    beginResetModel();
    m_deeds = deeds;
    endResetModel();
    // Comes after the reset, so a binding on count reads the new size.
    emit countChanged();
}

std::shared_ptr<Deed> DeedListModel::deed(int row) const
{
    return row >= 0 && row < m_deeds.size() ? m_deeds.at(row) : nullptr;
}

int DeedListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_deeds.size());
}

QVariant DeedListModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<Deed> d = deed(index.row());
    // Null for a row out of range and for a null entry in the list.
    if (!d)
        return {};
    switch (role) {
    case DeedTextRole:
        return rowText(*d);
    case DeedDocNumRole:
        return d->deedDocNum().value_or(QString());
    case BomDocNumRole:
        return d->bomDocNum().value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> DeedListModel::roleNames() const
{
    return {
        {DeedTextRole, "deedText"}, {DeedDocNumRole, "deedDocNum"}, {BomDocNumRole, "bomDocNum"}};
}

QString DeedListModel::rowText(const Deed &deed)
{
    // Labels stay when a value is missing: book 12 and page 34 without a date give "Book: 12 Page:
    // 34 Date: ".
    return QStringLiteral("Book: ") + deed.deedBook().value_or(QString()) +
           QStringLiteral(" Page: ") + deed.deedPage().value_or(QString()) +
           QStringLiteral(" Date: ") + deed.deedDate().value_or(QString());
}
