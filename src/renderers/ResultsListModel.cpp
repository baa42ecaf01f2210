/*
 * Presents the accounts of a result list to QML as rows of owner, address and pin text.
 * setAccounts() replaces the list within a model reset, and data() fetches the account through
 * account(), then formats it with the static helpers. Absent fields become empty strings.
 */
#include "ResultsListModel.h"

#include "ReaAccount.h"

ResultsListModel::ResultsListModel(QObject *parent) : QAbstractListModel(parent) {}

void ResultsListModel::setAccounts(const QList<std::shared_ptr<ReaAccount>> &accounts)
{
    // The list must change between begin and end, so that views drop their old indexes before the
    // rows differ.
    beginResetModel();
    m_accounts = accounts;
    endResetModel();
    emit countChanged();
}

std::shared_ptr<ReaAccount> ResultsListModel::account(int row) const
{
    // The range check lets callers pass -1, the row of an invalid index, and get null.
    return row >= 0 && row < m_accounts.size() ? m_accounts.at(row) : nullptr;
}

int ResultsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant ResultsListModel::data(const QModelIndex &index, int role) const
{
    const std::shared_ptr<ReaAccount> a = account(index.row());
    if (!a)
        return {};
    switch (role) {
    case OwnerRole:
        return myLabelFunction(*a);
    case AddressRole:
        return a->address().value_or(QString());
    case PinRole:
        return pinText(*a);
    default:
        return {};
    }
}

QHash<int, QByteArray> ResultsListModel::roleNames() const
{
    return {{OwnerRole, "owner"}, {AddressRole, "address"}, {PinRole, "pinText"}};
}

QString ResultsListModel::myLabelFunction(const ReaAccount &account)
{
    return account.owner().value_or(QString());
}

QString ResultsListModel::pinText(const ReaAccount &account)
{
    // The space is there even when a part is missing: pin 12 with extension 3 gives "12 3", and
    // without one "12 ".
    return account.pin().value_or(QString()) + QLatin1Char(' ') +
           account.pinExt().value_or(QString());
}
