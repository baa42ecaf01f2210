#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>

// The photo items of the account as rows of the photos list, with the state of each row's
// picture. Pictures are kept by address, so that the list taken anew keeps those it has.
class PhotoListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role
    {
        IconRole = Qt::UserRole + 1,
        LabelRole,
        MessageRole,
        PlaceholderRole,
        StatusRole,
        PictureRole
    };
    enum class Status
    {
        None, // the placeholder: no picture to show
        Loading,
        Ready,
        Failed
    };

    explicit PhotoListModel(QObject *parent = nullptr);

    void setItems(const QVariantList &items);
    // The picture at that address arrived or failed (a null image); every row showing it follows.
    void setPicture(const QString &icon, const QImage &image);

    // The picture addresses of the rows that have none yet and wait for none.
    QStringList missingPictures() const;
    void setLoading(const QString &icon);

    Status status(int row) const;
    QImage picture(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString statusName(Status status);

signals:
    void countChanged();

private:
    struct Picture
    {
        Status status = Status::Loading;
        QImage image;
    };
    QString iconAt(int row) const;
    void changed(const QString &icon);

    QVariantList m_items;
    QHash<QString, Picture> m_pictures;
};
