/*
 * Joins two stores into rows: the items, replaced as a whole, and a hash of pictures keyed by icon
 * address. A caller sets the items, asks missingPictures() what to fetch, marks each address with
 * setLoading() and hands the outcome to setPicture(). Both setters go through changed(), which
 * refreshes the rows with that address.
 */
#include "PhotoListModel.h"

#include <QSet>

PhotoListModel::PhotoListModel(QObject *parent) : QAbstractListModel(parent) {}

void PhotoListModel::setItems(const QVariantList &items)
{
    beginResetModel();
    // m_pictures is left alone, so addresses that return keep their picture and state.
    m_items = items;
    endResetModel();
    emit countChanged();
}

QString PhotoListModel::iconAt(int row) const
{
    // value() yields an empty variant for a row out of range, so the result is then an empty
    // string, just as for an item without an icon.
    return m_items.value(row).toMap().value(QStringLiteral("icon")).toString();
}

void PhotoListModel::setPicture(const QString &icon, const QImage &image)
{
    // insert() replaces the earlier entry, so a failed address becomes ready once a real image
    // comes.
    m_pictures.insert(icon, {image.isNull() ? Status::Failed : Status::Ready, image});
    changed(icon);
}

void PhotoListModel::setLoading(const QString &icon)
{
    // Without this mark missingPictures() would list the address again while its fetch is under
    // way. An image held before is dropped.
    m_pictures.insert(icon, {Status::Loading, {}});
    changed(icon);
}

void PhotoListModel::changed(const QString &icon)
{
    // Goes through the whole list, because several rows may share one address. An address no
    // longer in the list is still stored but signals nothing.
    for (int row = 0; row < m_items.size(); ++row) {
        if (iconAt(row) == icon)
            emit dataChanged(index(row), index(row), {StatusRole, PictureRole});
    }
}

QStringList PhotoListModel::missingPictures() const
{
    QStringList icons;
    QSet<QString> seen;
    for (int row = 0; row < m_items.size(); ++row) {
        const QString icon = iconAt(row);
        // Placeholders need no fetch, and a shared address is listed once: rows a, b, a and an
        // empty one give a, b.
        if (icon.isEmpty() || seen.contains(icon))
            continue;
        seen.insert(icon);
        const auto it = m_pictures.constFind(icon);
        // A failed picture is asked for again when the list is taken anew.
        if (it == m_pictures.cend() || it->status == Status::Failed)
            icons << icon;
    }
    return icons;
}

PhotoListModel::Status PhotoListModel::status(int row) const
{
    const QString icon = iconAt(row);
    if (icon.isEmpty())
        return Status::None;
    // An address without an entry yet reads as Loading, the default of Picture, even before
    // setLoading() is called.
    return m_pictures.value(icon).status;
}

QImage PhotoListModel::picture(int row) const
{
    // A null image for placeholders and for pictures not ready.
    return m_pictures.value(iconAt(row)).image;
}

int PhotoListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PhotoListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_items.size())
        return {};
    const QVariantMap item = m_items.at(index.row()).toMap();
    switch (role) {
    case IconRole:
        return item.value(QStringLiteral("icon")).toString();
    case LabelRole:
        return item.value(QStringLiteral("label")).toString();
    case MessageRole:
        return item.value(QStringLiteral("message")).toString();
    case PlaceholderRole:
        return item.value(QStringLiteral("icon")).toString().isEmpty();
    // Sent as text, so QML can compare it without knowing the enum.
    case StatusRole:
        return statusName(status(index.row()));
    case PictureRole:
        return picture(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> PhotoListModel::roleNames() const
{
    return {{IconRole, "icon"},       {LabelRole, "label"},
            {MessageRole, "message"}, {PlaceholderRole, "placeholder"},
            {StatusRole, "status"},   {PictureRole, "picture"}};
}

QString PhotoListModel::statusName(Status status)
{
    switch (status) {
    case Status::None:
        return QString();
    case Status::Loading:
        return QStringLiteral("loading");
    case Status::Ready:
        return QStringLiteral("ready");
    case Status::Failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new status is left out.
    return QString();
}
