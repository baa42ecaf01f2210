/*
 * Keeps the result rows in step with the Model's account list and turns a picked account into a
 * details request. The reply stores the PIN in the Model and pushes the details screen, on the
 * left navigator on tablets and on the screen's own navigator elsewhere. Going back on phones
 * leads to the map or the search form, whichever the Model says started the search. created() has
 * to run before a pick, because it makes the service that the request uses.
 */
#include "ResultsView.h"

#include "Graphic.h"
#include "MapView.h"
#include "Model.h"
#include "Platform.h"
#include "ResultsListModel.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"

TALVO_REGISTER_VIEW(ResultsView)

ResultsView::ResultsView(QQuickItem *parent) : View(parent), m_accounts(new ResultsListModel(this))
{}

QAbstractListModel *ResultsView::accounts() const
{
    return m_accounts;
}

void ResultsView::created()
{
    setTitle(QStringLiteral("Results"));
    Platform *p = platform();
    m_propertyService = new PropertyService(p->network, p->settings.mapServer, this);
    connect(Model::getInstance(), &Model::resultAttributesChanged, this,
            &ResultsView::followResults);
    followResults();
}

// The list shows Model.resultAttributes and follows its replacement and its appends.
void ResultsView::followResults()
{
    ObservableList *list = Model::getInstance()->resultAttributes();
    // Without this, each append, which runs this method again, would add one more connection, and
    // a replaced list could still refresh the rows.
    disconnect(m_appended);
    if (list) {
        m_appended = connect(list, &ObservableList::appended, this, &ResultsView::followResults);
        m_accounts->setAccounts(list->values<std::shared_ptr<ReaAccount>>());
    } else {
        m_accounts->setAccounts({});
    }
}

void ResultsView::getRealEstateDetails(const QString &reid)
{
    // Numbers the request. After two picks m_latestPick is 2, so a reply to pick 1 only clears the
    // busy indicator and the reply to pick 2 opens the details.
    const quint64 pick = ++m_latestPick;
    m_getRealEstateDetailsResult = m_propertyService->GetRealEstateDetails(reid).handle(
        this,
        [this, pick](const QList<std::shared_ptr<ReaDetails>> &details) {
            if (pick == m_latestPick)
                GetRealEstateDetailsResult_resultHandler(details);
            else
                Model::getInstance()->setBusyVisible(false);
        },
        [this](const amf::Fault &) { GetRealEstateDetailsResult_faultHandler(); });
}

void ResultsView::list_changeHandler(int row)
{
    // A row without an account starts neither a request nor the busy indicator.
    const std::shared_ptr<ReaAccount> account = m_accounts->account(row);
    if (!account)
        return;
    getRealEstateDetails(account->reid().value_or(QString()));
    Model::getInstance()->setBusyVisible(true);
}

void ResultsView::activated(bool returnedByPop)
{
    Model *model = Model::getInstance();
    if (isPhone()) {
        // Must follow the same flag as goBack(), so that the label names the screen that opens.
        const QString label =
            model->lastSearchClick() ? QStringLiteral("Map") : QStringLiteral("Search");
        if (label != m_backLabel) {
            m_backLabel = label;
            emit backLabelChanged();
        }
    }
    if (m_accounts->rowCount() != 1)
        return;
    // A single account opens by itself only on a fresh arrival without hand-over data. After a pop
    // without the "pop" flag the list stays, or the details would open again at once.
    if (!returnedByPop && handOver().isEmpty()) {
        getRealEstateDetails(m_accounts->account(0)->reid().value_or(QString()));
    } else if (handOver().value(QStringLiteral("pop")).toBool()) {
        // From a single result the details screen's back leads straight to where the search
        // was started.
        goBack();
    }
}

void ResultsView::GetRealEstateDetailsResult_resultHandler(
    const QList<std::shared_ptr<ReaDetails>> &details)
{
    Model *model = Model::getInstance();
    if (!details.isEmpty()) {
        const std::shared_ptr<ReaDetails> &first = details.first();
        // Keeps the part before the first space: "1234 56" gives "1234". A missing PIN gives an
        // empty string.
        const QString pin = first->pin().value_or(QString()).section(QLatin1Char(' '), 0, 0);
        model->setPin(pin);
        const QVariantMap handOver{{QStringLiteral("feature"), QVariant::fromValue(first)}};
        if (isTablet()) {
            if (ViewNavigator *left = model->leftNav())
                left->pushView(QStringLiteral("PropertyInfoView"), handOver);
            // The map query is left out when the selected graphic already carries this PIN; no
            // selection counts as a different parcel.
            auto *selected = model->selectedGraphic();
            const bool alreadySelected =
                selected && selected->attribute(QStringLiteral("PIN_NUM")).toString() == pin;
            if (auto *map = qobject_cast<MapView *>(model->mapView()); map && !alreadySelected)
                map->executeQuery();
        } else if (navigator()) {
            navigator()->pushView(QStringLiteral("PropertyInfoView"), handOver);
        }
    }
    // Also reached with an empty reply, which opens nothing.
    model->setBusyVisible(false);
}

void ResultsView::GetRealEstateDetailsResult_faultHandler()
{
    Model::getInstance()->setBusyVisible(false);
}

void ResultsView::goBack()
{
    if (!isPhone() || !navigator())
        return;
    navigator()->pushView(Model::getInstance()->lastSearchClick() ? QStringLiteral("MapView")
                                                                  : QStringLiteral("SearchView"),
                          {}, ViewNavigator::SlideRight);
}

void ResultsView::view1_gestureSwipeHandler(qreal offsetX)
{
    if (offsetX > 0)
        goBack();
}

bool ResultsView::backKeyPressed()
{
    if (!isPhone())
        return false;
    // On phones the key counts as handled even if goBack() finds no navigator.
    goBack();
    return true;
}
