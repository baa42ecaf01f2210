#pragma once

#include "PropertyService.h"
#include "View.h"

class Callout;

// The details screen of one account: its rows, and the hub that opens the account's photos,
// tax page, deeds, services, address points and, on phones, the map. Its action buttons give
// way to one options menu when they do not fit the screen's width.
class PropertyInfoView : public View
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Callout.h")
    // The device state, or the device state followed by "_OPTIONS".
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(bool optionsShown READ optionsShown NOTIFY viewStateChanged)
    Q_PROPERTY(int actionBarWidth READ actionBarWidth NOTIFY actionBarWidthChanged)
    Q_PROPERTY(bool actionBarContentVisible READ actionBarContentVisible NOTIFY
                   actionBarContentVisibleChanged)
    Q_PROPERTY(QVariantList optionsArray READ optionsArray NOTIFY optionsArrayChanged)
    Q_PROPERTY(Callout *optionsCallout READ optionsCallout CONSTANT)
    // The look hands over the options list and the buttons whose widths decide whether the
    // action bar gives way to the options menu.
    Q_PROPERTY(QQuickItem *optionsList MEMBER m_optionsList)
    Q_PROPERTY(QQuickItem *backButton MEMBER m_backButton)
    Q_PROPERTY(QQuickItem *mapButton MEMBER m_mapButton)
    Q_PROPERTY(QQuickItem *photoButton MEMBER m_photoButton)
    Q_PROPERTY(QQuickItem *taxButton MEMBER m_taxButton)
    Q_PROPERTY(QQuickItem *deedButton MEMBER m_deedButton)
    Q_PROPERTY(QQuickItem *servicesButton MEMBER m_servicesButton)
    Q_PROPERTY(QQuickItem *addressButton MEMBER m_addressButton)
public:
    Q_INVOKABLE explicit PropertyInfoView(QQuickItem *parent = nullptr);
    ~PropertyInfoView() override;

    QString viewState() const;
    bool optionsShown() const { return m_options; }
    int actionBarWidth() const { return m_actionBarWidth; }
    bool actionBarContentVisible() const { return m_actionBarContentVisible; }
    QVariantList optionsArray() const { return m_optionsArray; }
    Callout *optionsCallout() const { return m_optionsCallout; }

    // The total width of the action-bar controls; the fraction is cut after each addition.
    static int widthRule(bool phone, qreal map, qreal back, qreal deed, qreal photo, qreal tax,
                         qreal address, qreal services);

    Q_INVOKABLE QString myLabelFunction(const QVariantMap &row) const;
    Q_INVOKABLE QString valueText(const QVariant &value) const;

    Q_INVOKABLE void photoButton_clickHandler() { getPhotos(); }
    Q_INVOKABLE void deedButton_clickHandler() { getDeeds(); }
    Q_INVOKABLE void addressButton_clickHandler() { getBrisvelAddresses(); }
    Q_INVOKABLE void taxButton_clickHandler();
    Q_INVOKABLE void servicesButton_clickHandler();
    Q_INVOKABLE void mapButton_clickHandler();
    Q_INVOKABLE void optionsList_changeHandler(int index);
    Q_INVOKABLE void goBack();

    void getPhotos();
    void getDeeds();
    void getBrisvelAddresses();
    void getTarvAddresses();

    void GetPhotosResult_resultHandler(const QList<std::shared_ptr<Photo>> &photos);
    void GetDeedsResult_resultHandler(const QList<std::shared_ptr<Deed>> &deeds);
    void GetBrisvelAddressesResult_resultHandler(const QList<std::shared_ptr<BrisvelAddress>> &);
    void GetTarvAddressesResult_resultHandler(const QList<std::shared_ptr<TarvAddress>> &);

    void viewActivateHandler(bool returnedByPop);
    void view1_resizeHandler();

signals:
    void viewStateChanged();
    void actionBarWidthChanged();
    void actionBarContentVisibleChanged();
    void optionsArrayChanged();

protected:
    void created() override;
    void activated(bool returnedByPop) override { viewActivateHandler(returnedByPop); }
    void deactivated() override;
    void deviceStateChange() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    static qreal widthOf(const QQuickItem *item) { return item ? item->width() : 0; }
    void setOptions(bool options);
    // The navigator that holds this screen; on tablets photos and deeds go to the left pane.
    ViewNavigator *leftOrOwn() const;
    // Takes a lookup's reply; only the latest tap's reply goes on to `opens` (two quick taps
    // open one screen).
    template <class T, class F> void lookUp(ServiceCall<T> &slot, ServiceCall<T> call, F opens);

    PropertyService *m_propertyService = nullptr;
    ServiceCall<Photo> m_getPhotosResult;
    ServiceCall<Deed> m_getDeedsResult;
    ServiceCall<BrisvelAddress> m_getBrisvelAddressesResult;
    ServiceCall<TarvAddress> m_getTarvAddressesResult;
    quint64 m_latestLookup = 0;
    int m_lookupsInFlight = 0;
    Callout *m_optionsCallout;
    QQuickItem *m_optionsList = nullptr;
    QQuickItem *m_backButton = nullptr;
    QQuickItem *m_mapButton = nullptr;
    QQuickItem *m_photoButton = nullptr;
    QQuickItem *m_taxButton = nullptr;
    QQuickItem *m_deedButton = nullptr;
    QQuickItem *m_servicesButton = nullptr;
    QQuickItem *m_addressButton = nullptr;
    QVariantList m_optionsArray;
    int m_actionBarWidth = 0;
    bool m_actionBarContentVisible = false;
    bool m_options = false;
};
