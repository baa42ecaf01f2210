#pragma once

#include <QAbstractListModel>

#include <memory>

class ReaAccount;

// The accounts of the last search as rows of the result list: the owner (the
// row's label), the address and the PIN with its extension.
class ResultsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role
    {
        OwnerRole = Qt::UserRole + 1,
        AddressRole,
        PinRole
    };

    explicit ResultsListModel(QObject *parent = nullptr);

    void setAccounts(const QList<std::shared_ptr<ReaAccount>> &accounts);
    std::shared_ptr<ReaAccount> account(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's label: the account's owner.
    static QString myLabelFunction(const ReaAccount &account);
    // The PIN, one blank and the extension, joined as they come.
    static QString pinText(const ReaAccount &account);

signals:
    void countChanged();

private:
    QList<std::shared_ptr<ReaAccount>> m_accounts;
};
