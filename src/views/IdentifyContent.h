#pragma once

#include "FeatureSet.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ObservableList;
class ViewContext;

// The identify panel: one identify result at a time, paged with previous and next (both wrap
// around), its fields listed by alias with their values as the result's layer describes them.
// The map's info window holds it on tablets, IdentifyView on phones.
class IdentifyContent : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the map screen and the identify screen")
    Q_MOC_INCLUDE("ObservableList.h")
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    // The shown result's layer name, once its details have arrived.
    Q_PROPERTY(QString layerName READ layerName NOTIFY layerNameChanged)
    // Rows {field, value} of the shown result.
    Q_PROPERTY(ObservableList *rows READ rows NOTIFY rowsChanged)

public:
    explicit IdentifyContent(QQuickItem *parent = nullptr);
    ~IdentifyContent() override;

    // Loads the look and shows result 0 of results (identify results as Model.idResults holds
    // them).
    void start(ViewContext *context, const QVariantList &results);

    int index() const { return m_index; }
    int count() const { return int(m_results.size()); }
    QString layerName() const { return m_layerName; }
    ObservableList *rows() const { return m_rows; }

    Q_INVOKABLE void prevButton_clickHandler();
    Q_INVOKABLE void nextButton_clickHandler();

    // The rows of a feature: the fields in their order, skipping the shape and attributes that
    // are absent, empty or the text "Null".
    static QVariantList rowsFor(const QList<Field> &fields, const QVariantMap &attributes);

signals:
    void indexChanged();
    void layerNameChanged();
    void rowsChanged();

private:
    void showResult(int i);

    QPointer<ViewContext> m_context;
    QPointer<QQuickItem> m_look;
    QVariantList m_results;
    int m_index = 0;
    QString m_layerName;
    ObservableList *m_rows = nullptr;
    // Grows with every result shown: details of a result no longer shown are dropped.
    quint64 m_shown = 0;
};
