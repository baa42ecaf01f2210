/*
 * Serves a fixed set of option items to a view and changes their on state and icon in place. Rows
 * are neither added nor removed after construction, so changes need only dataChanged, never a
 * reset. chooseTool() applies the exclusive choice on top of setOn(), which does the notifying;
 * items that are not map-click tools stay out of it.
 */
#include "OptionsModel.h"

const QString OptionsModel::selectProperty = QStringLiteral("Select Property");
const QString OptionsModel::identify = QStringLiteral("Identify");
const QString OptionsModel::streetview = QStringLiteral("Streetview");
const QString OptionsModel::toggleGps = QStringLiteral("Toggle GPS");
const QString OptionsModel::layers = QStringLiteral("Layers");
const QString OptionsModel::changeMap = QStringLiteral("Change Map");

OptionsModel::OptionsModel(QList<OptionItem> items, QObject *parent)
    : QAbstractListModel(parent), m_items(std::move(items))
{}

int OptionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant OptionsModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and rows out of range, so the at() below
    // stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OptionItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return item.label;
    case IconRole:
        return item.icon;
    case OnRole:
        return item.on;
    }
    return {};
}

QHash<int, QByteArray> OptionsModel::roleNames() const
{
    return {{LabelRole, "label"}, {IconRole, "icon"}, {OnRole, "on"}};
}

int OptionsModel::rowOf(const QString &label) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).label == label)
            return row;
    }
    // setOn() and setIcon() ignore -1, so the result can go straight to them.
    return -1;
}

void OptionsModel::setOn(int row, bool on)
{
    // An unchanged value returns early too, so views hear only of real changes.
    if (row < 0 || row >= m_items.size() || m_items[row].on == on)
        return;
    m_items[row].on = on;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {OnRole});
}

void OptionsModel::setIcon(int row, const QUrl &icon)
{
    if (row < 0 || row >= m_items.size() || m_items[row].icon == icon)
        return;
    m_items[row].icon = icon;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {IconRole});
}

bool OptionsModel::isMapClickTool(const QString &label)
{
    return label == selectProperty || label == identify || label == streetview;
}

QString OptionsModel::chooseTool(int row)
{
    // An empty result here means the row was refused and no item changed; a tool armed earlier
    // stays on.
    if (row < 0 || row >= m_items.size() || !isMapClickTool(m_items.at(row).label))
        return {};
    // Choosing the armed tool again disarms it.
    if (m_items.at(row).on) {
        setOn(row, false);
        return {};
    }
    // The others go off before this one goes on, so slots on dataChanged don't see two tools on
    // during the switch. With Identify on, choosing Streetview reports Identify off, then
    // Streetview on, and returns "Streetview".
    for (int other = 0; other < m_items.size(); ++other) {
        if (other != row && isMapClickTool(m_items.at(other).label))
            setOn(other, false);
    }
    setOn(row, true);
    return m_items.at(row).label;
}
