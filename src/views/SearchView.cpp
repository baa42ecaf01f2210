/*
 * Turns the form's fields into account searches, completes street names while the user types, and
 * opens the map at the device's position. The four searches record in the Model whether they came
 * from the map and then share search(), whose reply replaces the Model's accounts before the
 * result list opens. Typing, picks and focus change m_completion, and applyCompletion() then
 * signals what is different. created() has to run first, because it makes the services that the
 * searches and the completion use. Locating and the orientation lock end in deactivated().
 */
#include "SearchView.h"

#include "Callout.h"
#include "CountyGps.h"
#include "MapPoint.h"
#include "MapView.h"
#include "MobileAlert.h"
#include "Model.h"
#include "Platform.h"
#include "ResultsView.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(SearchView)

SearchView::SearchView(QQuickItem *parent) : View(parent) {}

void SearchView::created()
{
    setTitle(QStringLiteral("TALVO Mobile"));
    Platform *p = platform();
    m_propertyService = new PropertyService(p->network, p->settings.mapServer, this);
    // A form that goes away takes its requests with it.
    m_streetList = new StreetList(p->network, p->settings, this);
    Model::getInstance()->setSearchView(this);
}

QString SearchView::formState() const
{
    return m_completion.state() == StreetCompletion::State::Autocomplete
               ? QStringLiteral("autocomplete")
               : QStringLiteral("normal");
}

// Signals only a real change, so a binding that writes the same text back does not start a loop.
// The five fields share one signal.
void SearchView::setField(QString &field, const QString &text)
{
    if (text != field) {
        field = text;
        emit fieldsChanged();
    }
}

void SearchView::setStNumText(const QString &text)
{
    setField(m_stNum, text);
}

void SearchView::setStText(const QString &text)
{
    setField(m_st, text);
}

void SearchView::setOwnerText(const QString &text)
{
    setField(m_owner, text);
}

void SearchView::setPinText(const QString &text)
{
    setField(m_pin, text);
}

void SearchView::setReidText(const QString &text)
{
    setField(m_reid, text);
}

// ---- searches

void SearchView::addressSearch()
{
    Model::getInstance()->setLastSearchClick(false);
    search(SearchClauses::address(m_stNum, m_st));
}

void SearchView::ownerSearch()
{
    Model::getInstance()->setLastSearchClick(false);
    search(SearchClauses::owner(m_owner));
}

// Searches for the PIN passed in, not for m_pin, so a search from the map leaves the form's field
// as it is. The flag also decides where the result list's back leads: true to the map, false to
// the search form.
void SearchView::pinSearch(const QString &pin, bool fromMap)
{
    Model::getInstance()->setLastSearchClick(fromMap);
    search(SearchClauses::pin(pin));
}

void SearchView::reidSearch()
{
    Model::getInstance()->setLastSearchClick(false);
    search(SearchClauses::reid(m_reid));
}

void SearchView::search(const AccountSearch &s)
{
    // The lambda keeps its own copy of this number. If search 2 starts before search 1 has
    // answered, reply 1 fails the comparison and cannot replace the accounts or open a screen.
    const quint64 searched = ++m_latestSearch;
    m_searchRealEstateAccountsResult =
        m_propertyService->SearchRealEstateAccounts(s.whereClause, s.sortField, s.searchType)
            .handle(
                this,
                [this, searched](const QList<std::shared_ptr<ReaAccount>> &accounts) {
                    if (searched == m_latestSearch)
                        SearchRealEstateAccountsResult_resultHandler(accounts);
                    else
                        Model::getInstance()->setBusyVisible(false);
                },
                [this](const amf::Fault &) { SearchRealEstateAccountsResult_faultHandler(); });
    Model *model = Model::getInstance();
    // On tablets the drop-down closes when the search is sent, without waiting for the reply.
    if (isTablet()) {
        if (auto *map = qobject_cast<MapView *>(model->mapView()))
            map->searchCallout()->close();
    }
    model->setBusyVisible(true);
}

void SearchView::SearchRealEstateAccountsResult_resultHandler(
    const QList<std::shared_ptr<ReaAccount>> &accounts)
{
    Model *model = Model::getInstance();
    QVariantList items;
    items.reserve(accounts.size());
    for (const auto &account : accounts)
        items.append(QVariant::fromValue(account));
    // Set before any navigation, so that a result list pushed below finds the new accounts when it
    // is created. The Model is the parent, which keeps the list independent of this form's
    // lifetime. An empty reply replaces the old accounts too.
    model->setResultAttributes(new ObservableList(items, model));
    model->setBusyVisible(false);

    if (accounts.isEmpty()) {
        auto *alert = new MobileAlert(this);
        alert->setMessage(QStringLiteral("No Properties Match Search Criteria"));
        alert->show(this, true, QStringLiteral("No Results"));
        return;
    }
    if (isTablet()) {
        ViewNavigator *left = model->leftNav();
        if (!left)
            return;
        // A result list already on the left pane follows the Model and has the new rows by now. It
        // is not pushed again, so the details of a single account are requested here; a newly
        // pushed list does this in its activated().
        auto *shown = qobject_cast<ResultsView *>(left->activeView());
        if (!shown)
            left->pushView(QStringLiteral("ResultsView"));
        else if (accounts.size() == 1)
            shown->getRealEstateDetails(accounts.first()->reid().value_or(QString()));
        return;
    }
    // A form the user has left (a search from the map) opens the list on the map's navigator.
    ViewNavigator *nav = navigator();
    if (!nav && model->mapView())
        nav = model->mapView()->navigator();
    if (nav)
        nav->pushView(QStringLiteral("ResultsView"));
}

void SearchView::SearchRealEstateAccountsResult_faultHandler()
{
    Model::getInstance()->setBusyVisible(false);
}

// ---- street-name completion

void SearchView::stInput_changeHandler(const QString &text)
{
    setStText(text);
    const auto before = m_completion.state();
    // False means that this text needs no request; only a change of state is then passed on.
    if (!m_completion.textChanged(text)) {
        applyCompletion(before, m_completion.rows());
        return;
    }
    Model::getInstance()->setBusyVisible(true);
    m_streetList->fetch(
        StreetCompletion::requestText(text),
        [this](const QByteArray &body) { streetListArrived(body); },
        [this] { streetListFailed(); });
}

void SearchView::streetListFailed()
{
    Model::getInstance()->setBusyVisible(false);
}

void SearchView::streetListArrived(const QByteArray &body)
{
    const auto before = m_completion.state();
    // Copied before replyArrived(), which can replace the rows; applyCompletion() needs the old
    // ones to see a difference.
    const QStringList rowsBefore = m_completion.rows();
    // A reply that is not accepted ends here, without a signal and with the busy indicator left as
    // it is.
    if (!m_completion.replyArrived(body))
        return;
    applyCompletion(before, rowsBefore);
    Model::getInstance()->setBusyVisible(false);
}

void SearchView::list_changeHandler(int row)
{
    // Also stops the -1 that a list reports when nothing is selected.
    if (row < 0 || row >= m_completion.rows().size())
        return;
    const auto before = m_completion.state();
    // Sets the field directly instead of going through stInput_changeHandler(), so a pick does not
    // request street names again.
    setStText(m_completion.pick(row));
    applyCompletion(before, m_completion.rows());
}

void SearchView::stInput_focusInHandler()
{
    const auto before = m_completion.state();
    m_completion.focusGained();
    applyCompletion(before, m_completion.rows());
}

// Called after m_completion has changed, with values taken before. A caller that passes the
// current rows as rowsBefore can only cause formStateChanged().
void SearchView::applyCompletion(StreetCompletion::State before, const QStringList &rowsBefore)
{
    if (rowsBefore != m_completion.rows())
        emit suggestionsChanged();
    if (before != m_completion.state())
        emit formStateChanged();
}

// ---- locate button

void SearchView::mapButton_clickHandler()
{
    // In the tablet drop-down the form has no navigator and the button opens nothing.
    if (!navigator())
        return;
    Geolocation *geolocation = platform()->geolocation;
    GeolocationSource *source =
        geolocation && geolocation->isSupported() ? geolocation->createSource(this) : nullptr;
    // Without a usable position source the map opens at once and gets no point.
    if (!source) {
        navigator()->pushView(QStringLiteral("MapView"), {{QStringLiteral("from"), "search"}});
        return;
    }
    // A second tap while a position is awaited drops the earlier source, so only one source at a
    // time reports to the form.
    stopGeolocation();
    m_geoLocation = source;
    connect(source, &GeolocationSource::updated, this, &SearchView::geolocationUpdateHandler);
    source->start(1000);
}

void SearchView::geolocationUpdateHandler(const GeoFix &fix)
{
    // Only the first position of a tap counts.
    stopGeolocation();
    if (!navigator())
        return;
    // Longitude goes in as x and latitude as y; swapping them would put the point somewhere else
    // entirely.
    const QPointF sp = CountyGps::ddToSp(QPointF(fix.longitude, fix.latitude));
    QVariantMap handOver{{QStringLiteral("from"), QStringLiteral("search")}};
    // Outside the county the map still opens, but without a "point" entry.
    if (CountyGps::insideCounty(sp)) {
        handOver.insert(
            QStringLiteral("point"),
            QVariant::fromValue(MapPoint(sp.x(), sp.y(), SpatialReference(CountyGps::wkid))));
    }
    navigator()->pushView(QStringLiteral("MapView"), handOver);
}

void SearchView::stopGeolocation()
{
    if (!m_geoLocation)
        return;
    // Disconnected first, so that nothing more reaches the form while the source stops.
    // deleteLater() is needed because this also runs inside the source's own updated signal, where
    // a direct delete would destroy the sender.
    m_geoLocation->disconnect(this);
    m_geoLocation->stop();
    m_geoLocation->deleteLater();
    m_geoLocation = nullptr;
}

// ---- phone orientation lock

void SearchView::activated(bool returnedByPop)
{
    Q_UNUSED(returnedByPop)
    lockOrientation();
}

// The phone's first form is activated before the device state is known.
void SearchView::deviceStateChange()
{
    if (isActive())
        lockOrientation();
}

void SearchView::lockOrientation()
{
    // The flag keeps repeated calls from locking twice and tells deactivated() that there is a
    // lock to undo. A form without a navigator, as in the tablet drop-down, does not lock.
    if (m_orientationLocked || !isPhone() || !navigator() || !platform()->orientation)
        return;
    m_orientationLocked = true;
    platform()->orientation->setAutoOrients(false);
    platform()->orientation->setToDefaultOrientation();
}

void SearchView::deactivated()
{
    // Releases only a lock this form took, which also means that platform()->orientation was there
    // when it was taken.
    if (m_orientationLocked) {
        m_orientationLocked = false;
        platform()->orientation->setAutoOrients(true);
    }
    // A position that arrives after the form was left opens nothing.
    stopGeolocation();
}
