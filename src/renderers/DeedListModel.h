#pragma once

#include <QAbstractListModel>

#include <memory>

class Deed;

// The deeds of the account as rows of the deeds list: the row's text and the two document
// numbers, each empty when the deed has none.
class DeedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role
    {
        DeedTextRole = Qt::UserRole + 1,
        DeedDocNumRole,
        BomDocNumRole
    };

    explicit DeedListModel(QObject *parent = nullptr);

    void setDeeds(const QList<std::shared_ptr<Deed>> &deeds);
    std::shared_ptr<Deed> deed(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Book: ", the book, " Page: ", the page, " Date: " and the date as the service wrote it.
    static QString rowText(const Deed &deed);

signals:
    void countChanged();

private:
    QList<std::shared_ptr<Deed>> m_deeds;
};
