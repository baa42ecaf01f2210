#pragma once

#include "PropertyService.h"
#include "SearchClauses.h"
#include "StreetCompletion.h"
#include "StreetList.h"
#include "View.h"

#include <QPointer>

class GeolocationSource;
struct GeoFix;

// The search form: in the map screen's search drop-down on tablets, a screen of the stack on
// phones. Searches by street address (with street-name completion), owner, PIN or REID and
// hands the accounts found to the result list.
class SearchView : public View
{
    Q_OBJECT
    QML_ELEMENT
    // "normal" or "autocomplete" (the suggestion list in place of the other rows).
    Q_PROPERTY(QString formState READ formState NOTIFY formStateChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(QString stNumText READ stNumText WRITE setStNumText NOTIFY fieldsChanged)
    Q_PROPERTY(QString stText READ stText NOTIFY fieldsChanged)
    Q_PROPERTY(QString ownerText READ ownerText WRITE setOwnerText NOTIFY fieldsChanged)
    Q_PROPERTY(QString pinText READ pinText WRITE setPinText NOTIFY fieldsChanged)
    Q_PROPERTY(QString reidText READ reidText WRITE setReidText NOTIFY fieldsChanged)
public:
    Q_INVOKABLE explicit SearchView(QQuickItem *parent = nullptr);

    QString formState() const;
    QStringList suggestions() const { return m_completion.rows(); }
    bool listSelect() const { return m_completion.listSelect(); }

    QString stNumText() const { return m_stNum; }
    void setStNumText(const QString &text);
    QString stText() const { return m_st; }
    QString ownerText() const { return m_owner; }
    void setOwnerText(const QString &text);
    QString pinText() const { return m_pin; }
    void setPinText(const QString &text);
    QString reidText() const { return m_reid; }
    void setReidText(const QString &text);

    // The searches. pinSearch is also the map's: fromMap marks a search from a tapped parcel.
    Q_INVOKABLE void addressSearch();
    Q_INVOKABLE void ownerSearch();
    Q_INVOKABLE void pinSearch(const QString &pin, bool fromMap);
    Q_INVOKABLE void reidSearch();
    // The common step of every search.
    void search(const AccountSearch &search);

    // Street-name completion: a change the user made, a pick, the focus.
    Q_INVOKABLE void stInput_changeHandler(const QString &text);
    Q_INVOKABLE void list_changeHandler(int row);
    Q_INVOKABLE void stInput_focusInHandler();

    Q_INVOKABLE void mapButton_clickHandler();

    void SearchRealEstateAccountsResult_resultHandler(const QList<std::shared_ptr<ReaAccount>> &);
    void SearchRealEstateAccountsResult_faultHandler();
    void streetListArrived(const QByteArray &body);
    void streetListFailed();
    void geolocationUpdateHandler(const GeoFix &fix);

signals:
    void formStateChanged();
    void suggestionsChanged();
    void fieldsChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override;
    void deactivated() override;
    void deviceStateChange() override;

private:
    void setStText(const QString &text);
    void setField(QString &field, const QString &text);
    void applyCompletion(StreetCompletion::State before, const QStringList &rowsBefore);
    void stopGeolocation();
    void lockOrientation();

    PropertyService *m_propertyService = nullptr;
    StreetList *m_streetList = nullptr;
    ServiceCall<ReaAccount> m_searchRealEstateAccountsResult;
    quint64 m_latestSearch = 0; // only the latest search's reply opens the result list
    StreetCompletion m_completion;
    QPointer<GeolocationSource> m_geoLocation;
    QString m_stNum, m_st, m_owner, m_pin, m_reid;
    bool m_orientationLocked = false;
};
