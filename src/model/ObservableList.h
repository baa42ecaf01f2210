#pragma once

#include <QAbstractListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list that tells its observers when items are appended; usable as a QML list model (each
// row's item under the role "modelData"). Items are QVariants: maps, records, objects.
class ObservableList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made in C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles
    {
        ModelDataRole = Qt::UserRole + 1
    };

    explicit ObservableList(QObject *parent = nullptr);
    explicit ObservableList(const QVariantList &items, QObject *parent = nullptr);

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Q_INVOKABLE QVariant get(int index) const { return m_items.value(index); }
    const QVariantList &items() const { return m_items; }

    void append(const QVariant &item);
    void append(const QVariantList &items);

    template <class T> void appendValue(const T &value) { append(QVariant::fromValue(value)); }
    template <class T> T valueAt(int index) const
    {
        return m_items.value(index).template value<T>();
    }
    template <class T> QList<T> values() const
    {
        QList<T> out;
        out.reserve(m_items.size());
        for (const QVariant &v : m_items)
            out.append(v.template value<T>());
        return out;
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // Items [first, first + count) were appended.
    void appended(int first, int count);

private:
    QVariantList m_items;
};
