#pragma once

#include "PropertyService.h"
#include "View.h"

#include <QAbstractListModel>

class ResultsListModel;

// The result list: the accounts of the last search. A picked account (or the only one) opens
// its details; on tablets the map then selects its parcel.
class ResultsView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *accounts READ accounts CONSTANT)
    // Phones: "Map" after a search from the map, else "Search".
    Q_PROPERTY(QString backLabel READ backLabel NOTIFY backLabelChanged)
public:
    Q_INVOKABLE explicit ResultsView(QQuickItem *parent = nullptr);

    QAbstractListModel *accounts() const;
    ResultsListModel *accountsModel() const { return m_accounts; }
    QString backLabel() const { return m_backLabel; }

    Q_INVOKABLE void getRealEstateDetails(const QString &reid);
    Q_INVOKABLE void list_changeHandler(int row);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void view1_gestureSwipeHandler(qreal offsetX);

    void GetRealEstateDetailsResult_resultHandler(const QList<std::shared_ptr<ReaDetails>> &);
    void GetRealEstateDetailsResult_faultHandler();

signals:
    void backLabelChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;
    bool backKeyPressed() override;

private:
    void followResults();

    PropertyService *m_propertyService = nullptr;
    ServiceCall<ReaDetails> m_getRealEstateDetailsResult;
    quint64 m_latestPick = 0; // only the latest pick's reply opens the details screen
    ResultsListModel *m_accounts;
    QString m_backLabel = QStringLiteral("Search");
    QMetaObject::Connection m_appended;
};
