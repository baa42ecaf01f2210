/*
 * Drives the property screen: it fits the action bar to the width and looks up the photos, deeds
 * and addresses of the account held in Model. Activation measures the buttons and, for a newly
 * handed-over record, fills Model, from which the lookups take their keys. They all go through
 * lookUp(), which lets only the latest tap's reply open a screen; the result handlers then pass
 * the records on through Model or a hand-over and push the next view. created() has to run before
 * any lookup, because it makes the service.
 */
#include "PropertyInfoView.h"

#include "Callout.h"
#include "DetailRows.h"
#include "Model.h"
#include "Platform.h"
#include "ServerAddresses.h"
#include "ViewNavigator.h"
#include "ViewRegistry.h"
#include "WebPageOpener.h"

#include <cmath>

TALVO_REGISTER_VIEW(PropertyInfoView)

namespace {
// These labels are both what the list shows and what optionsList_changeHandler() compares, so a
// text changed here stays in step in both places.
const QString kMap = QStringLiteral("Map");
const QString kPhotos = QStringLiteral("Photos");
const QString kTax = QStringLiteral("Tax Info");
const QString kDeeds = QStringLiteral("Deeds");
const QString kServices = QStringLiteral("Services");
const QString kAddresses = QStringLiteral("Addresses");

// Only phones get the Map entry, as mapButton_clickHandler() does nothing on a tablet.
QVariantList optionItems(bool phone)
{
    QVariantList items;
    const QStringList labels = phone
                                   ? QStringList{kMap, kPhotos, kTax, kDeeds, kServices, kAddresses}
                                   : QStringList{kPhotos, kTax, kDeeds, kServices, kAddresses};
    for (const QString &label : labels)
        items.append(QVariantMap{{QStringLiteral("label"), label}});
    return items;
}
} // namespace

PropertyInfoView::PropertyInfoView(QQuickItem *parent)
    : View(parent), m_optionsCallout(new Callout(this))
{
    m_optionsCallout->setContentWidth(220);
    // Room for the longest list, the phone's six entries at 48 each, 288 in all.
    m_optionsCallout->setContentHeight(6 * 48);
}

PropertyInfoView::~PropertyInfoView()
{
    // Calls still on their way go with the screen and never answer; their replies would have
    // cleared the busy indicator.
    const bool pending = [](auto &...calls) {
        // A slot whose lookup was never started is not valid, and counts as not pending.
        return ((calls.isValid() && !calls.isFinished()) || ...);
    }(m_getPhotosResult, m_getDeedsResult, m_getBrisvelAddressesResult, m_getTarvAddressesResult);
    // The indicator is shared through Model, so it is cleared only if this screen still has a call
    // open; otherwise it may be showing another screen's work.
    if (pending)
        Model::getInstance()->setBusyVisible(false);
}

void PropertyInfoView::created()
{
    setTitle(QString());
    Platform *p = platform();
    m_propertyService = new PropertyService(p->network, p->settings.mapServer, this);
    m_optionsArray = optionItems(isPhone());
    emit optionsArrayChanged();
    if (m_optionsList)
        m_optionsCallout->setContentItem(m_optionsList);
}

QString PropertyInfoView::viewState() const
{
    return m_options ? deviceState() + QStringLiteral("_OPTIONS") : deviceState();
}

void PropertyInfoView::setOptions(bool options)
{
    if (options != m_options) {
        m_options = options;
        emit viewStateChanged();
    }
}

// The sum is cut to a whole number after each step, not once at the end, so fractions are lost on
// the way. On a phone with map 50.6, back 40.7 and the other five together 200.5, it goes 50, 90,
// 290, while a single cut would give 291. Tablets leave the map button out.
int PropertyInfoView::widthRule(bool phone, qreal map, qreal back, qreal deed, qreal photo,
                                qreal tax, qreal address, qreal services)
{
    double total = 0;
    if (phone)
        total = std::trunc(total + map);
    total = std::trunc(total + back);
    total = std::trunc(total + (deed + photo + tax + address + services));
    return int(total);
}

void PropertyInfoView::viewActivateHandler(bool returnedByPop)
{
    const int total = widthRule(isPhone(), widthOf(m_mapButton), widthOf(m_backButton),
                                widthOf(m_deedButton), widthOf(m_photoButton), widthOf(m_taxButton),
                                widthOf(m_addressButton), widthOf(m_servicesButton));
    if (total != m_actionBarWidth) {
        m_actionBarWidth = total;
        emit actionBarWidthChanged();
    }
    const QVariantList items = optionItems(isPhone());
    if (items != m_optionsArray) {
        m_optionsArray = items;
        emit optionsArrayChanged();
    }
    // Needs the new m_actionBarWidth, so it comes after the measuring above, and before the bar's
    // content is first made visible.
    view1_resizeHandler();
    if (!m_actionBarContentVisible) {
        m_actionBarContentVisible = true;
        emit actionBarContentVisibleChanged();
    }

    const auto details =
        handOver().value(QStringLiteral("feature")).value<std::shared_ptr<ReaDetails>>();
    // After a pop, Model keeps the account it has; the same goes for an activation that was handed
    // no record.
    if (returnedByPop || !details)
        return;
    Model *model = Model::getInstance();
    // A record without an account number leaves an empty reid, which getDeeds() and
    // getTarvAddresses() take as nothing to look up.
    model->setReid(details->reid().value_or(QString()));
    // The list belongs to Model, not to this screen, so it stays valid after the screen has gone.
    model->setSelectedAttributes(new ObservableList(DetailRows::build(*details), model));
}

void PropertyInfoView::deactivated()
{
    // A covered look lets go of its action buttons; it hands new ones over when shown again.
    m_mapButton = m_photoButton = m_taxButton = m_deedButton = m_servicesButton = m_addressButton =
        nullptr;
}

void PropertyInfoView::view1_resizeHandler()
{
    // This only switches the options state on; a bar exactly as wide as the screen still fits.
    // Going back to the plain state is left to deviceStateChange().
    if (m_actionBarWidth > width())
        setOptions(true);
}

void PropertyInfoView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    View::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        view1_resizeHandler();
}

void PropertyInfoView::deviceStateChange()
{
    // The screen follows the device state into its plain variant; the resize that comes with
    // the change compares the widths again.
    setOptions(false);
    // setOptions(false) stays silent if the options were already off, yet the state's name has
    // changed with the device state, so the signal is sent here in any case.
    emit viewStateChanged();
    view1_resizeHandler();
}

QString PropertyInfoView::myLabelFunction(const QVariantMap &row) const
{
    return row.value(QStringLiteral("field")).toString();
}

QString PropertyInfoView::valueText(const QVariant &value) const
{
    return DetailRows::valueText(value);
}

// Photos and deeds open in the left pane on tablets and on the screen's own stack on phones. The
// result may be null, so callers check it before pushing.
ViewNavigator *PropertyInfoView::leftOrOwn() const
{
    if (isTablet())
        return Model::getInstance()->leftNav();
    return navigator();
}

namespace {
// A failed lookup changes nothing but the busy indicator. A screen that goes first clears it
// when it goes.
void clearBusy(const amf::Fault &)
{
    Model::getInstance()->setBusyVisible(false);
}
} // namespace

// Starts a call and lets its reply act only if no later lookup has begun. Say photos are tap 1 and
// deeds tap 2: if the photos answer first, one call is still in flight, so they are dropped and
// the indicator stays on. If the deeds answer first, they open, and the late photos only clear the
// indicator. The slot keeps the call so that the destructor can tell whether it is still pending.
template <class T, class F>
void PropertyInfoView::lookUp(ServiceCall<T> &slot, ServiceCall<T> call, F opens)
{
    const quint64 tap = ++m_latestLookup;
    ++m_lookupsInFlight;
    Model::getInstance()->setBusyVisible(true);
    // An earlier tap's reply is dropped; the busy indicator stays while a later one is on its
    // way.
    auto latest = [this, tap] {
        // Must run exactly once per reply, whether result or fault; a second run would count the
        // same lookup down twice.
        --m_lookupsInFlight;
        if (tap == m_latestLookup)
            return true;
        if (m_lookupsInFlight == 0)
            Model::getInstance()->setBusyVisible(false);
        return false;
    };
    slot = call.handle(
        this,
        [latest, opens](const QList<std::shared_ptr<T>> &records) {
            if (latest())
                opens(records);
        },
        [latest](const amf::Fault &fault) {
            if (latest())
                clearBusy(fault);
        });
}

// ---- photos

void PropertyInfoView::getPhotos()
{
    lookUp(m_getPhotosResult, m_propertyService->GetPhotos(Model::getInstance()->reid()),
           [this](const QList<std::shared_ptr<Photo>> &photos) {
               GetPhotosResult_resultHandler(photos);
           });
}

// An account without photos still opens the photo screen, with an empty list. Model gets its list
// before the push because PhotoView reads Model.photos when it is activated.
void PropertyInfoView::GetPhotosResult_resultHandler(const QList<std::shared_ptr<Photo>> &photos)
{
    Model *model = Model::getInstance();
    model->setBusyVisible(false);
    auto *items = new ObservableList(model);
    model->setPhotos(items);
    if (!photos.isEmpty()) {
        // A blank 1 by 1 row goes ahead of the photos, so three photos make four rows.
        items->append(QVariantMap{{QStringLiteral("icon"), QString()},
                                  {QStringLiteral("label"), QString()},
                                  {QStringLiteral("message"), QString()},
                                  {QStringLiteral("width"), 1},
                                  {QStringLiteral("height"), 1}});
        // The photo address is joined as the server names it, without any encoding.
        const QString base = ServerAddresses::photoFolder(platform()->settings);
        QVariantList rows;
        // Folder "12" and name "a.jpg" give the base followed by "12/a.jpg"; a missing part counts
        // as empty, but the slash stays.
        for (const auto &photo : photos) {
            rows.append(QVariantMap{{QStringLiteral("icon"),
                                     base + photo->imageDir().value_or(QString()) +
                                         QLatin1Char('/') + photo->imageName().value_or(QString())},
                                    {QStringLiteral("width"), width()},
                                    {QStringLiteral("label"), QString()},
                                    {QStringLiteral("message"), QString()}});
        }
        items->append(rows);
    }
    if (ViewNavigator *nav = leftOrOwn())
        nav->pushView(QStringLiteral("PhotoView"));
}

// ---- deeds

void PropertyInfoView::getDeeds()
{
    Model *model = Model::getInstance();
    if (model->reid().isEmpty())
        return;
    lookUp(
        m_getDeedsResult, m_propertyService->GetDeeds(model->reid()),
        [this](const QList<std::shared_ptr<Deed>> &deeds) { GetDeedsResult_resultHandler(deeds); });
}

// Unlike photos, an empty answer opens nothing and leaves the deeds already in Model as they were.
void PropertyInfoView::GetDeedsResult_resultHandler(const QList<std::shared_ptr<Deed>> &deeds)
{
    Model *model = Model::getInstance();
    model->setBusyVisible(false);
    if (deeds.isEmpty())
        return;
    QVariantList items;
    for (const auto &deed : deeds)
        items.append(QVariant::fromValue(deed));
    model->setDeeds(new ObservableList(items, model));
    if (ViewNavigator *nav = leftOrOwn())
        nav->pushView(QStringLiteral("DeedView"));
}

// ---- addresses: the city's address points, else the county's addresses of the account

void PropertyInfoView::getBrisvelAddresses()
{
    Model *model = Model::getInstance();
    if (model->pin().isEmpty())
        return;
    lookUp(m_getBrisvelAddressesResult, m_propertyService->GetBrisvelAddresses(model->pin()),
           [this](const QList<std::shared_ptr<BrisvelAddress>> &addresses) {
               GetBrisvelAddressesResult_resultHandler(addresses);
           });
}

// The second step of the address search: an answer without city addresses moves on to the
// county's, now by reid instead of pin. A fault does not come here, so it ends the search.
void PropertyInfoView::GetBrisvelAddressesResult_resultHandler(
    const QList<std::shared_ptr<BrisvelAddress>> &addresses)
{
    Model::getInstance()->setBusyVisible(false);
    if (!addresses.isEmpty()) {
        if (navigator())
            navigator()->pushView(QStringLiteral("BrisvelAddressView"),
                                  {{QStringLiteral("list"), QVariant::fromValue(addresses)}});
        return;
    }
    // The indicator had to be cleared before this, since the call returns without a lookup when
    // reid is empty; otherwise lookUp() turns it on again.
    getTarvAddresses();
}

void PropertyInfoView::getTarvAddresses()
{
    Model *model = Model::getInstance();
    if (model->reid().isEmpty())
        return;
    lookUp(m_getTarvAddressesResult, m_propertyService->GetTarvAddresses(model->reid()),
           [this](const QList<std::shared_ptr<TarvAddress>> &addresses) {
               GetTarvAddressesResult_resultHandler(addresses);
           });
}

// With no county addresses either, the search ends quietly and this screen stays.
void PropertyInfoView::GetTarvAddressesResult_resultHandler(
    const QList<std::shared_ptr<TarvAddress>> &addresses)
{
    Model::getInstance()->setBusyVisible(false);
    if (!addresses.isEmpty() && navigator())
        navigator()->pushView(QStringLiteral("TarvAddressView"),
                              {{QStringLiteral("list"), QVariant::fromValue(addresses)}});
}

// ---- tax page, services, map, back

void PropertyInfoView::taxButton_clickHandler()
{
    const QString url =
        ServerAddresses::taxPage(platform()->settings, Model::getInstance()->reid());
    WebPageOpener::open(this, {url, QStringLiteral("Tax Info"), QStringLiteral("Info"), true});
}

void PropertyInfoView::servicesButton_clickHandler()
{
    if (navigator())
        navigator()->pushView(QStringLiteral("ServicesView"));
}

// On tablets the map is already in the right pane, so only phones push one.
void PropertyInfoView::mapButton_clickHandler()
{
    if (isPhone() && navigator())
        navigator()->pushView(QStringLiteral("MapView"), {{QStringLiteral("from"), "info"}});
}

// Goes by label, not by position, because row 0 is Map on a phone but Photos on a tablet. An index
// outside the list, such as -1 for no selection, gives an empty label and so runs nothing.
void PropertyInfoView::optionsList_changeHandler(int index)
{
    m_optionsCallout->close();
    const QString label =
        m_optionsArray.value(index).toMap().value(QStringLiteral("label")).toString();
    if (label == kMap)
        mapButton_clickHandler();
    else if (label == kPhotos)
        getPhotos();
    else if (label == kTax)
        taxButton_clickHandler();
    else if (label == kDeeds)
        getDeeds();
    else if (label == kServices)
        servicesButton_clickHandler();
    else if (label == kAddresses)
        getBrisvelAddresses();
}

// Back pushes the results screen with a slide to the right instead of popping this one. Tablets do
// it in the left pane and hand nothing over; phones use their own stack and hand over "pop" as
// true.
void PropertyInfoView::goBack()
{
    Model *model = Model::getInstance();
    if (model->tablet() == QLatin1String("TABLET")) {
        if (ViewNavigator *left = model->leftNav())
            left->pushView(QStringLiteral("ResultsView"), {}, ViewNavigator::SlideRight);
    } else if (navigator()) {
        navigator()->pushView(QStringLiteral("ResultsView"), {{QStringLiteral("pop"), true}},
                              ViewNavigator::SlideRight);
    }
}
