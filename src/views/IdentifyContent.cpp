/*
 * Pages through identify results and lists the attributes of the one shown. start() builds the
 * visual item and shows the first result; the buttons step through the rest. showResult() empties
 * the rows at once, then requests the layer's details, and the reply fills in the layer name and
 * the rows. Replies may arrive after the user has moved on, so a running number, m_shown, ties
 * each reply to the result it was requested for.
 */
#include "IdentifyContent.h"

#include "InfoWindow.h"
#include "LayerDetailsTask.h"
#include "Map.h"
#include "Model.h"
#include "ObservableList.h"
#include "Platform.h"
#include "ViewContext.h"
#include "ViewsLogging.h"

IdentifyContent::IdentifyContent(QQuickItem *parent)
    : QQuickItem(parent), m_rows(new ObservableList(this))
{}

IdentifyContent::~IdentifyContent()
{
    // The look's bindings must not outlive the panel they read.
    delete m_look;
}

void IdentifyContent::start(ViewContext *context, const QVariantList &results)
{
    m_context = context;
    m_results = results;
    if (context) {
        QQuickItem *look =
            context->createItem(context->contentUrl(QStringLiteral("IdentifyContent")), this,
                                {{"panel", QVariant::fromValue(this)}});
        m_look = look;
        if (look) {
            // The panel takes the look's natural size and gives it its own.
            auto follow = [this, look] {
                setImplicitSize(look->implicitWidth(), look->implicitHeight());
            };
            connect(look, &QQuickItem::implicitWidthChanged, this, follow);
            connect(look, &QQuickItem::implicitHeightChanged, this, follow);
            // The signals report changes only, so the look's initial size is taken over by this
            // direct call; fit() below does the same in the other direction.
            follow();
            auto fit = [this, look] { look->setSize(size()); };
            connect(this, &QQuickItem::widthChanged, look, fit);
            connect(this, &QQuickItem::heightChanged, look, fit);
            fit();
        }
    }
    showResult(0);
}

void IdentifyContent::prevButton_clickHandler()
{
    if (m_results.isEmpty())
        return;
    // Wraps round: with three results, going back from 0 leads to 2. The empty check above keeps
    // this from yielding -1.
    showResult(m_index == 0 ? count() - 1 : m_index - 1);
}

void IdentifyContent::nextButton_clickHandler()
{
    if (m_results.isEmpty())
        return;
    // Wraps the other way: of three results, 2 is followed by 0.
    showResult(m_index == count() - 1 ? 0 : m_index + 1);
}

void IdentifyContent::showResult(int i)
{
    if (m_index != i) {
        m_index = i;
        emit indexChanged();
    }
    auto *rows = new ObservableList(this);
    // After the swap m_rows is the new empty list and rows the old one. Readers are told before
    // the old list goes, and deleteLater() puts its deletion off until control is back in the
    // event loop.
    std::swap(rows, m_rows);
    emit rowsChanged();
    rows->deleteLater();
    // Counted up before the range check, so even an index without a result makes replies still
    // under way outdated.
    const quint64 shown = ++m_shown;
    if (i < 0 || i >= count() || !m_context)
        return;

    const QVariantMap result = m_results.at(i).toMap();
    const QUrl url(result.value(QStringLiteral("url")).toString());
    const int id = result.value(QStringLiteral("id")).toInt();
    auto *task = new LayerDetailsTask(url, m_context->platform()->network, this);
    Pending<LayerDetails> *pending = task->execute(id);
    // Frees the task along with its request; as a child of the panel it would otherwise stay until
    // the panel goes.
    connect(pending, &QObject::destroyed, task, &QObject::deleteLater);
    connect(pending, &PendingResult::completed, this, [this, pending, shown, result] {
        // A reply for an earlier result is dropped here. Otherwise quick paging could put its name
        // and rows under the current result.
        if (shown != m_shown)
            return;
        const LayerDetails &details = pending->result();
        if (Map *map = Model::getInstance()->map())
            map->infoWindow()->setLabel(details.name);
        if (m_layerName != details.name) {
            m_layerName = details.name;
            emit layerNameChanged();
        }
        const QVariantMap attributes = result.value(QStringLiteral("feature"))
                                           .toMap()
                                           .value(QStringLiteral("attributes"))
                                           .toMap();
        // The number matched, so m_rows is still the empty list made for this request and rows
        // cannot be added twice.
        m_rows->append(rowsFor(details.fields, attributes));
    });
    // No failure handler: the rows stay empty.
    connect(pending, &PendingResult::failed, this, [url, id](const TaskError &error) {
        qCDebug(lcViews) << "layer details of" << url << id << "failed:" << error.message;
    });
}

QVariantList IdentifyContent::rowsFor(const QList<Field> &fields, const QVariantMap &attributes)
{
    QVariantList rows;
    for (const Field &field : fields) {
        // Compared in upper case, so "Shape" is left out too, while "Shape_Area" stays.
        if (field.name.toUpper() == QLatin1String("SHAPE"))
            continue;
        // The attributes are looked up by the field's alias, not its name. A field without an
        // entry gets no row.
        const auto it = attributes.constFind(field.alias);
        if (it == attributes.constEnd())
            continue;
        const QString value = it->toString();
        // "Null" is how the server writes a null; "null" is a value of its own.
        if (value.isEmpty() || value == QLatin1String("Null"))
            continue;
        rows.append(
            QVariantMap{{QStringLiteral("field"), field.alias}, {QStringLiteral("value"), value}});
    }
    return rows;
}
